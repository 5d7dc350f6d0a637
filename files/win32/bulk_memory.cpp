#include "files/bulk_memory.h"

#include <cstdlib>

namespace files {

// Windows gives large pages only to accounts granted the right to lock
// memory, so ordinary pages serve.
void adviseHugePages(void*, std::size_t) {}

void* allocateBulk(std::size_t bytes) { return std::malloc(bytes ? bytes : 1); }

}  // namespace files
