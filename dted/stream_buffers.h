// The two buffers every run streams a cell through, the input's pieces and
// the output's records, lie together in one block that the system may back
// with a single huge page. Faulted in 4 KiB at a time they took 128 page
// faults, and on a virtual machine those cost as much as a tenth of a
// whole conversion.
#pragma once

namespace dted {

// RecordSource::kBufferLength bytes; throws std::bad_alloc when memory is short.
unsigned char* inputPieceBuffer();
// RecordStream::kBufferLength bytes; throws std::bad_alloc when memory is short.
unsigned char* outputRecordBuffer();

}  // namespace dted
