#include "files/line_reader.h"

#include <algorithm>
#include <cstring>

#include "files/file_access.h"
#include "files/full_io.h"
#include "files/messages.h"

namespace files {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

LineReader::~LineReader() {
    if (fd_ >= 0) closeKeepingError(fd_);
}

Result LineReader::open(const std::string& path) {
    path_ = path;
    fd_ = openForReading(path);
    if (fd_ < 0) return Result::failure(text::kCouldNotOpen, lastFailure(path));
    if (regularFileSize(fd_) < 0) return Result::failure(text::kCouldNotOpen, path + ": not a regular file");
    buffer_.resize(kChunk);
    return Result::success();
}

// Moves what is left to the front and reads as much as fits after it,
// growing the buffer while a line fills it, up to the longest line and a
// chunk: the most a file of short lines ever costs is a chunk.
bool LineReader::fill(Result& failure) {
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
    if (end_ == buffer_.size()) buffer_.resize(std::min(buffer_.size() * 2, longest_ + 1 + kChunk));
    const ssize_t n = readFully(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n < 0) {
        failure = Result::failure(text::kCouldNotRead, lastFailure(path_));
        return false;
    }
    if (static_cast<std::size_t>(n) < buffer_.size() - end_) ended_ = true;
    end_ += static_cast<std::size_t>(n);
    return true;
}

bool LineReader::next(std::string& line, bool& whole, Result& failure) {
    failure = Result::success();
    for (;;) {
        const char* from = buffer_.data() + start_;
        if (const void* found = std::memchr(from, '\n', end_ - start_)) {
            const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(found) - from);
            if (length > longest_) break;
            line.assign(from, length);
            whole = true;
            start_ += length + 1;
            return true;
        }
        if (end_ - start_ > longest_) break;
        if (ended_) {
            if (start_ == end_) return false;
            line.assign(from, end_ - start_);
            whole = false;
            start_ = end_;
            return true;
        }
        if (!fill(failure)) return false;
    }
    failure =
        Result::failure(text::kCouldNotRead, path_ + ": a line longer than " + std::to_string(longest_) + " bytes");
    return false;
}

}  // namespace files
