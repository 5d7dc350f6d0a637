#include "stream_buffers.h"

#include <cstddef>
#include <new>

#include "bulk_allocator.h"
#include "record_source.h"
#include "record_stream.h"

namespace dted {

namespace {

constexpr std::size_t kBlockLength = std::size_t{1} << 21;  // one huge page
static_assert(RecordSource::kBufferLength + RecordStream::kBufferLength <= kBlockLength);

unsigned char* block() {
    static unsigned char* const start = [] {
        void* bytes = allocateBulk(kBlockLength);
        if (!bytes) throw std::bad_alloc();
        return static_cast<unsigned char*>(bytes);
    }();
    return start;
}

}  // namespace

unsigned char* inputPieceBuffer() { return block(); }

unsigned char* outputRecordBuffer() { return block() + RecordSource::kBufferLength; }

}  // namespace dted
