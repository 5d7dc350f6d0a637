// For large buffers (a whole cell's posts, a picture's pixels), written whole right after
// they are made: fresh memory faulted in 4 KiB at a time, and cleared first
// only to be overwritten, would cost more than all the work on it.
#pragma once

#include <cstdlib>
#include <new>
#include <utility>

namespace files {

// Large blocks come in huge pages where the system grants them; new
// elements are left uninitialised (default-initialised) rather than zeroed.
// The page calls are the system's own: posix/bulk_memory.cpp,
// win32/bulk_memory.cpp.

// Asks for huge pages over [start, start + length); a hint: where refused,
// small pages serve.
void adviseHugePages(void* start, std::size_t length);

// A block of at least `bytes`, or nullptr; released with std::free.
void* allocateBulk(std::size_t bytes);

template <class T>
struct BulkAllocator {
    using value_type = T;

    BulkAllocator() = default;
    template <class U>
    BulkAllocator(const BulkAllocator<U>&) {}

    T* allocate(std::size_t n) { return static_cast<T*>(checked(allocateBulk(n * sizeof(T)))); }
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

}  // namespace files
