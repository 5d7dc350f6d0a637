// Preloaded into a program, it refuses every allocation larger than
// HARLUNE_LARGEST_ALLOCATION bytes, as a system out of memory would.
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>

extern "C" {
// glibc's own entry points to its allocator. The wrappers below must call these, since calling
// malloc from here would come back to the wrapper.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

bool refused(size_t size) {
    // Read once, at the first allocation; later changes to the variable have no effect.
    static const char* const limit = getenv("HARLUNE_LARGEST_ALLOCATION");
    // Without the variable nothing is refused, and a request of exactly the limit passes.
    if (!limit || size <= strtoull(limit, nullptr, 10)) return false;
    errno = ENOMEM;
    return true;
}

}  // namespace

extern "C" void* malloc(size_t size) { return refused(size) ? nullptr : __libc_malloc(size); }

extern "C" void* calloc(size_t count, size_t size) {
    return refused(count * size) ? nullptr : __libc_calloc(count, size);
}

// After a refusal the old block is untouched and still the caller's, as realloc promises.
extern "C" void* realloc(void* block, size_t size) { return refused(size) ? nullptr : __libc_realloc(block, size); }

extern "C" void* aligned_alloc(size_t alignment, size_t size) {
    return refused(size) ? nullptr : __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void** block, size_t alignment, size_t size) {
    if (refused(size)) return ENOMEM;
    *block = __libc_memalign(alignment, size);
    return *block ? 0 : ENOMEM;
}
