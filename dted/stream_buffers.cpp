/*
 * Cuts one block, allocated at first use, into the output buffer and, right behind it, the input
 * buffer; neither is released here.
 */
#include "dted/stream_buffers.h"

#include <cstddef>
#include <new>

#include "dted/record_source.h"
#include "dted/record_stream.h"
#include "files/bulk_memory.h"

namespace dted {

namespace {

constexpr std::size_t kBlockLength = std::size_t{2} << 21;  // two huge pages
static_assert(RecordSource::kBufferLength <= RecordSource::kWholeAreaLength);
static_assert(RecordStream::kBufferLength + RecordSource::kWholeAreaLength <= kBlockLength);

unsigned char* block() {
    // Built at the first call and shared afterwards; when the allocation throws, the static stays
    // unset and a later call tries again.
    static unsigned char* const start = [] {
        void* bytes = files::allocateBulk(kBlockLength);
        if (!bytes) throw std::bad_alloc();
        return static_cast<unsigned char*>(bytes);
    }();
    return start;
}

}  // namespace

unsigned char* outputRecordBuffer() { return block(); }

unsigned char* inputPieceBuffer() { return block() + RecordStream::kBufferLength; }

}  // namespace dted
