/*
 * Keeps one descriptor open from a successful open until destruction, and sends each line through
 * it. The file is checked after it is opened, on the descriptor itself, so what was checked is
 * what gets written.
 */
#include "files/line_appender.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/messages.h"

namespace files {

LineAppender::~LineAppender() {
    if (fd_ >= 0) ::close(fd_);
}

Result LineAppender::open(const std::string& path) {
    path_ = path;
    // O_NONBLOCK: a FIFO in the journal's place is refused, not waited on.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    // O_NOFOLLOW makes the open fail with ELOOP on a link, whose system wording would not tell the
    // user what is wrong.
    if (fd < 0 && errno == ELOOP) return Result::failure(text::kCouldNotOpen, path + ": a symbolic link stands there");
    if (fd < 0) return Result::failure(text::kCouldNotOpen, systemReason(path, errno));
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return Result::failure(text::kCouldNotOpen, systemReason(path, error));
    }
    fd_ = fd;
    return Result::success();
}

Result LineAppender::append(const std::string& line) {
    // Joined first, as two writes would let another process's line in between.
    const std::string whole = line + "\n";
    ssize_t n = -1;
    do {
        n = ::write(fd_, whole.data(), whole.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) return Result::failure(text::kCouldNotWrite, systemReason(path_, errno));
    // A short write sets no errno, so the reason given is a full disk.
    if (static_cast<std::size_t>(n) != whole.size())
        return Result::failure(text::kCouldNotWrite, systemReason(path_, ENOSPC));
    return Result::success();
}

}  // namespace files
