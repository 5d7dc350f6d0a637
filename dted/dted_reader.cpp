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

int labelsSkipped = 0;

bool startsWith(const unsigned char* record, const char* tag) { return std::memcmp(record, tag, 3) == 0; }

bool isTapeLabel(const unsigned char* record) {
    return startsWith(record, dted::kVolumeLabelTag) || startsWith(record, dted::kHeaderLabelTag);
}

bool hasRecordTags(const unsigned char* header) {
    return startsWith(header + dted::kUhlOffset, dted::kUhlTag) &&
           startsWith(header + dted::kDsiOffset, dted::kDsiTag) && startsWith(header + dted::kAccOffset, dted::kAccTag);
}

}  // namespace

dted::Result getDTEDData(const std::string& path) {
    using dted::Result;
    namespace text = dted::text;

    InputFile file(path);
    if (file.fd() < 0) return Result::failure(text::kCouldNotOpen, dted::systemReason(path, errno));

    // Tape labels, as some distribution media put before the UHL, describe
    // the medium rather than the cell; they are read past one at a time.
    unsigned char header[dted::kHeaderLength];
    int labels = 0;
    for (;;) {
        const ssize_t got = dted::readFully(file.fd(), header, dted::kTapeLabelLength);
        if (got < 0) return Result::failure(text::kCouldNotRead, dted::systemReason(path, errno));
        if (static_cast<std::size_t>(got) < dted::kTapeLabelLength) return Result::failure(text::kTooShort, path);
        if (!isTapeLabel(header)) break;
        ++labels;
    }
    const std::size_t rest = sizeof header - dted::kTapeLabelLength;
    const ssize_t headerBytes = dted::readFully(file.fd(), header + dted::kTapeLabelLength, rest);
    if (headerBytes < 0) return Result::failure(text::kCouldNotRead, dted::systemReason(path, errno));
    if (static_cast<std::size_t>(headerBytes) < rest) return Result::failure(text::kTooShort, path);
    if (!hasRecordTags(header)) return Result::failure(text::kNotDtedCell, path);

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
    labelsSkipped = labels;
    return Result::success();
}

int dted::tapeLabelCount() { return labelsSkipped; }
