#include "files/folder_sync.h"

namespace files {

// Windows has no call that flushes a folder; its renames are written
// through instead.
bool syncFolder(const std::string&) { return true; }

}  // namespace files
