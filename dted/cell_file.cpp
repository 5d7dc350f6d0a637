#include "dted/cell_file.h"

#include <cerrno>
#include <cstring>

#include "dted/digit_field.h"
#include "dted/header_shape.h"
#include "dted/header_store.h"
#include "dted/messages.h"
#include "files/file_access.h"
#include "files/full_io.h"
#include "files/messages.h"

namespace dted {

CellFile::~CellFile() {
    if (fd_ >= 0) files::closeKeepingError(fd_);
}

std::size_t CellFile::dataLength() const { return dataAreaLength(lines_, points_); }

// Opened without blocking: a FIFO named like a cell, with no writer, would
// otherwise hold the run forever; it reads as empty instead. Regular files
// read the same either way.
files::Result CellFile::open(const std::string& path, int opened) {
    path_ = path;
    fd_ = opened >= 0 ? files::reopenForReading(opened) : files::openForReading(path);
    if (fd_ < 0) return files::Result::failure(files::text::kCouldNotOpen, files::lastFailure(path));

    // Tape labels, as some distribution media put before the UHL, describe
    // the medium rather than the cell; they are read past one at a time.
    unsigned char header[kHeaderLength];
    for (;;) {
        const ssize_t got = files::readFully(fd_, header, kTapeLabelLength);
        if (got < 0) return files::Result::failure(files::text::kCouldNotRead, files::systemReason(path, errno));
        if (static_cast<std::size_t>(got) < kTapeLabelLength) return files::Result::failure(text::kTooShort, path);
        if (!isTapeLabel(header)) break;
        ++labels_;
    }
    const std::size_t rest = sizeof header - kTapeLabelLength;
    const ssize_t headerBytes = files::readFully(fd_, header + kTapeLabelLength, rest);
    if (headerBytes < 0) return files::Result::failure(files::text::kCouldNotRead, files::systemReason(path, errno));
    if (static_cast<std::size_t>(headerBytes) < rest) return files::Result::failure(text::kTooShort, path);
    if (!hasRecordTags(header)) return files::Result::failure(text::kNotDtedCell, path);

    const auto lines = parseFourDigits(reinterpret_cast<const char*>(header) + field::cUHLLONCOUNT.offset);
    const auto points = parseFourDigits(reinterpret_cast<const char*>(header) + field::cUHLLATCOUNT.offset);
    if (!isValidCount(lines) || !isValidCount(points)) return files::Result::failure(text::kNotDtedCell, path);

    for (const auto& f : kHeaderFields) std::memcpy(f.store, header + f.offset, f.width);
    lines_ = *lines;
    points_ = *points;
    dataOffset_ = static_cast<off_t>(labels_ * kTapeLabelLength + kHeaderLength);

    // A file cut short is reported as such before anything is made of its
    // counts; what is not a regular file shows it only when read.
    const long long size = files::regularFileSize(fd_);
    if (size >= 0) {
        if (static_cast<std::size_t>(size) < static_cast<std::size_t>(dataOffset_) + dataLength())
            return files::Result::failure(text::kTooShort, path);
        dataBytesInFile_ = static_cast<std::uint64_t>(size - dataOffset_);
    }
    return files::Result::success();
}

}  // namespace dted
