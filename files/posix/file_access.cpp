/*
 * Wraps the system's descriptor calls so that callers get a plain count, flag or -1. Positioned
 * reads take their own offset and leave the descriptor's alone, while reopening and rewinding move
 * it. Where a system call fails, errno holds the reason, which lastFailure puts into words, so it
 * must be asked before another call changes errno.
 */
#include "files/file_access.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/result.h"

namespace files {

// O_NONBLOCK keeps a FIFO with no writer from holding up the open.
int openForReading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }

int reopenForReading(int fd) {
    // A duplicate shares its file offset with `fd`, so the seek below rewinds both.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own >= 0 && ::lseek(own, 0, SEEK_SET) != 0) {
        closeKeepingError(own);
        return -1;
    }
    return own;
}

void closeKeepingError(int fd) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

ssize_t readFullyAt(int fd, void* buffer, std::size_t length, off_t offset) {
    auto* at = static_cast<unsigned char*>(buffer);
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, at + got, length - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // End of file: the count returned is then less than `length`.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

static_assert(kMostReadRanges <= IOV_MAX);

bool readRangesAt(int fd, const ReadRange* ranges, int count, off_t offset) {
    iovec run[kMostReadRanges];
    int left = 0;
    for (int i = 0; i < count; ++i) {
        // Empty ranges are dropped: one left at the end would make preadv return 0, which below
        // means end of file.
        if (ranges[i].length > 0) run[left++] = {ranges[i].into, ranges[i].length};
    }
    for (iovec* next = run; left > 0;) {
        const ssize_t n = ::preadv(fd, next, left, offset);
        if (n < 0 && errno == EINTR) continue;
        // Every range must be filled, so a file that ends early fails too.
        if (n <= 0) return false;
        offset += n;
        // Steps past what arrived: 15 bytes into ranges of 10 and 20 finish the first and leave
        // the second 15 to go, from its byte 5.
        for (std::size_t done = static_cast<std::size_t>(n); done > 0;) {
            const std::size_t part = std::min(done, next->iov_len);
            next->iov_base = static_cast<char*>(next->iov_base) + part;
            next->iov_len -= part;
            done -= part;
            if (next->iov_len == 0) {
                ++next;
                --left;
            }
        }
    }
    return true;
}

long long regularFileSize(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<long long>(info.st_size);
}

long long fileLength(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

int createMemoryFile(const char* name) { return ::memfd_create(name, MFD_CLOEXEC); }

bool rewindFile(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }

PathKind pathKind(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::Other;
    // ENOTDIR means a file stands where a folder of the path should be, so nothing can exist below
    // it.
    return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Unreachable;
}

std::string lastFailure(const std::string& path) { return systemReason(path, errno); }

}  // namespace files
