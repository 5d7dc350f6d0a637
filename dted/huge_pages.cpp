/*
 * Passes the range to madvise, returning false if refused or if MADV_HUGEPAGE is undefined.
 */
#include "huge_pages.h"

#include <sys/mman.h>

namespace dted {

bool adviseHugePages(void* start, std::size_t length) {
#ifdef MADV_HUGEPAGE
    return ::madvise(start, length, MADV_HUGEPAGE) == 0;
#else
    (void)start;
    (void)length;
    return false;
#endif
}

}  // namespace dted
