/*
 * Hands out data records by index, either straight from memory or through a window of consecutive
 * records read from a file. record() serves what the window holds and calls load() to move it
 * otherwise. The first failure is kept in result_ and ends the source: later calls return nullptr
 * without reading again.
 */
#include "dted/record_source.h"

#include <algorithm>

#include "dted/cell_file.h"
#include "dted/messages.h"
#include "dted/stream_buffers.h"
#include "files/file_access.h"
#include "files/messages.h"

namespace dted {

// The data area stays the caller's and must outlive the source.
RecordSource::RecordSource(unsigned char* dataArea, int lines, std::size_t recordLength)
    : memory_(dataArea), lines_(lines), recordLength_(recordLength) {}

// The record length is the data length divided by the line count, which must not be zero. For
// Level 2, with records of 7214 bytes, a piece is 262144 / 7214 = 36 records. The file and the
// expected flags are held by pointer, so both must outlive the source.
RecordSource::RecordSource(const CellFile& file, int stride, const DamagedRecords* expected)
    : file_(&file),
      lines_(file.lines()),
      recordLength_(file.dataLength() / static_cast<std::size_t>(file.lines())),
      buffer_(inputPieceBuffer()),
      piece_(stride != 1                                ? 1
             : file.dataLength() <= kWholeAreaLength ? lines_
                                                       : static_cast<int>(kBufferLength / recordLength_)),
      expected_(expected) {}

// The window starts out empty, so the first call on a file loads. A returned pointer is good only
// until a later call moves the window. In memory, d is not checked against the line count.
unsigned char* RecordSource::record(int d) {
    if (!result_.ok) return nullptr;
    if (memory_) return memory_ + static_cast<std::size_t>(d) * recordLength_;
    if ((d < first_ || d >= end_) && !load(d)) return nullptr;
    return buffer_ + static_cast<std::size_t>(d - first_) * recordLength_;
}

// The last piece may be shorter: 3601 lines in pieces of 36 leave 1 record for the final read. The
// window moves only once the whole piece has arrived.
bool RecordSource::load(int d) {
    const int count = std::min(piece_, lines_ - d);
    const std::size_t length = static_cast<std::size_t>(count) * recordLength_;
    const off_t offset = file_->dataOffset() + static_cast<off_t>(static_cast<std::size_t>(d) * recordLength_);
    const ssize_t got = files::readFullyAt(file_->fd(), buffer_, length, offset);
    if (got < 0) {
        result_ = files::Result::failure(files::text::kCouldNotRead, files::lastFailure(file_->path()));
        return false;
    }
    if (static_cast<std::size_t>(got) < length) {
        result_ = files::Result::failure(text::kTooShort, file_->path());
        return false;
    }
    first_ = d;
    end_ = d + count;
    if (expected_) {
        for (int r = first_; r < end_; ++r) {
            const bool damaged =
                !recordFault(buffer_ + static_cast<std::size_t>(r - first_) * recordLength_, recordLength_, r).empty();
            // Compares verdicts in both directions: a record that was sound and now fails, or was
            // damaged and now passes, stops the source.
            if (damaged != (*expected_)[static_cast<std::size_t>(r)]) {
                result_ = files::Result::failure(files::text::kCouldNotRead,
                                                 file_->path() + ": it changed while it was read");
                return false;
            }
        }
    }
    return true;
}

}  // namespace dted
