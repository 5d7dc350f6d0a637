/*
 * Flushes a folder through a descriptor of its own, closed without disturbing the errno that the
 * caller reads after a failure.
 */
#include "files/folder_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_access.h"

namespace files {

bool syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    closeKeepingError(fd);
    return synced;
}

}  // namespace files
