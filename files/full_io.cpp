/*
 * Both loops carry on from the bytes already moved until the length is reached, so a caller sees a
 * short count from a read only at end of file.
 */
#include "files/full_io.h"

#include <unistd.h>

#include <cerrno>

namespace files {

ssize_t readFully(int fd, void* buffer, std::size_t length) {
    auto* at = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::read(fd, at + done, length - done);
        // A signal came before any byte moved, so the same call is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool writeFully(int fd, const void* buffer, std::size_t length) {
    const auto* at = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, at + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace files
