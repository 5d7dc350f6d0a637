/*
 * Gives large blocks an alignment and size that let the kernel back them with huge pages.
 */
#include "files/bulk_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace files {

namespace {

constexpr std::size_t kHugePageSize = std::size_t{1} << 21;

}  // namespace

// Only the whole 2 MiB pages inside the range can be huge.
void adviseHugePages(void* start, std::size_t length) {
    // Start rounds up and end down: 3 to 9 MiB advises 4 to 8.
    const auto first = (reinterpret_cast<std::uintptr_t>(start) + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + length) / kHugePageSize * kHugePageSize;
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void* allocateBulk(std::size_t bytes) {
    // Zero asks for one byte, so null means failure alone.
    if (bytes < kHugePageSize) return std::malloc(bytes ? bytes : 1);
    // aligned_alloc wants a multiple of the alignment: 3 MiB becomes 4.
    const std::size_t rounded = (bytes + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
    void* block = std::aligned_alloc(kHugePageSize, rounded);
    if (block) adviseHugePages(block, rounded);
    return block;
}

}  // namespace files
