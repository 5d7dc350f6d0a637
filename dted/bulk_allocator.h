// For buffers of a whole cell's posts or pixels, written whole right after
// they are made: fresh memory faulted in 4 KiB at a time, and cleared first
// only to be overwritten, would cost more than all the work on it.
#pragma once

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace dted {

// Large blocks come in huge pages where the kernel grants them; new
// elements are left uninitialised (default-initialised) rather than zeroed.
constexpr std::size_t kHugePageSize = std::size_t{1} << 21;

// Asks for huge pages over the whole 2 MiB pages inside [start, start + length);
// a hint: where refused, 4 KiB pages serve.
inline void adviseHugePages(void* start, std::size_t length) {
    const auto first = (reinterpret_cast<std::uintptr_t>(start) + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + length) / kHugePageSize * kHugePageSize;
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

template <class T>
struct BulkAllocator {
    using value_type = T;

    BulkAllocator() = default;
    template <class U>
    BulkAllocator(const BulkAllocator<U>&) {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHugePageSize) return static_cast<T*>(checked(std::malloc(bytes ? bytes : 1)));
        const std::size_t rounded = (bytes + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
        void* block = checked(std::aligned_alloc(kHugePageSize, rounded));
        adviseHugePages(block, rounded);
        return static_cast<T*>(block);
    }
    void deallocate(T* p, std::size_t) { std::free(p); }

    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const BulkAllocator<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const BulkAllocator<U>&) const {
        return false;
    }

private:
    static void* checked(void* block) {
        if (!block) throw std::bad_alloc();
        return block;
    }
};

}  // namespace dted
