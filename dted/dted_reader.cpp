#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "digit_field.h"
#include "dtedFunctions.h"
#include "messages.h"
#include "posix_io.h"

namespace {

// Closes the descriptor on every way out, keeping errno for the message.
// Opened without blocking: a FIFO named like a cell, with no writer, would
// otherwise hold the run forever; it reads as empty instead. Regular files
// read the same either way.
class InputFile {
public:
    explicit InputFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~InputFile() {
        if (fd_ >= 0) {
            const int saved = errno;
            ::close(fd_);
            errno = saved;
        }
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

bool isValidCount(std::optional<int> count) { return count && *count >= 1 && *count <= dted::kMaxCount; }

}  // namespace

dted::Result getDTEDData(const std::string& path) {
    using dted::Result;
    namespace text = dted::text;

    InputFile file(path);
    if (file.fd() < 0) return Result::failure(text::kCouldNotOpen, dted::systemReason(path, errno));

    unsigned char header[dted::kHeaderLength];
    const ssize_t headerBytes = dted::readFully(file.fd(), header, sizeof header);
    if (headerBytes < 0) return Result::failure(text::kCouldNotRead, dted::systemReason(path, errno));
    if (static_cast<std::size_t>(headerBytes) < sizeof header) return Result::failure(text::kTooShort, path);

    const auto lonLines =
        dted::parseFourDigits(reinterpret_cast<const char*>(header) + dted::field::cUHLLONCOUNT.offset);
    const auto latPoints =
        dted::parseFourDigits(reinterpret_cast<const char*>(header) + dted::field::cUHLLATCOUNT.offset);
    if (!isValidCount(lonLines) || !isValidCount(latPoints)) return Result::failure(text::kNotDtedCell, path);

    for (const auto& f : dted::kHeaderFields) std::memcpy(f.store, header + f.offset, f.width);

    const std::size_t length = dted::dataAreaLength(*lonLines, *latPoints);
    const ssize_t dataBytes = dted::readFully(file.fd(), cDATASET, length);
    if (dataBytes < 0) return Result::failure(text::kCouldNotRead, dted::systemReason(path, errno));
    if (static_cast<std::size_t>(dataBytes) < length) return Result::failure(text::kTooShort, path);

    DATASETLENGTH = static_cast<int>(length);
    return Result::success();
}
