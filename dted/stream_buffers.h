// The two buffers every run streams a cell through, the output's records
// and the input's pieces (or its whole data area), lie together in one block
// that the system may back with two huge pages, the second touched only by
// a whole Level 1 data area. Faulted in 4 KiB at a time the two 256 KiB
// buffers alone took 128 page faults, and on a virtual machine those cost
// as much as a tenth of a whole conversion.
#pragma once

namespace dted {

// RecordSource::kWholeAreaLength bytes; throws std::bad_alloc when memory is short.
unsigned char* inputPieceBuffer();
// RecordStream::kBufferLength bytes; throws std::bad_alloc when memory is short.
unsigned char* outputRecordBuffer();

}  // namespace dted
