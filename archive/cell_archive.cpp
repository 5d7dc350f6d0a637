#include "archive/cell_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "dted/dted_layout.h"
#include "files/file_access.h"
#include "files/full_io.h"

namespace cell_archive {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

// The entry's path with "." parts dropped; empty when it is absolute or
// has a ".." part, either of which could lead an output out of its folder.
std::string safeName(const std::string& stored) {
    if (stored.empty() || stored[0] == '/' || stored[0] == '\\') return "";
    std::string safe;
    std::size_t start = 0;
    while (start <= stored.size()) {
        std::size_t end = stored.find_first_of("/\\", start);
        if (end == std::string::npos) end = stored.size();
        const std::string part = stored.substr(start, end - start);
        if (part == "..") return "";
        if (!part.empty() && part != ".") safe += (safe.empty() ? "" : "/") + part;
        start = end + 1;
    }
    return safe;
}

std::string errorOf(archive* a, const char* otherwise) {
    const char* stated = archive_error_string(a);
    std::string text = stated ? stated : "";
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text.empty() ? otherwise : text;
}

// The entry's name as stored. On Windows in UTF-8, as every path the
// program holds is there; elsewhere its bytes as they stand, as a file
// name's are.
const char* storedNameOf(archive_entry* entry) {
#ifdef _WIN32
    return archive_entry_pathname_utf8(entry);
#else
    return archive_entry_pathname(entry);
#endif
}

}  // namespace

ArchiveReader::ArchiveReader(const std::string& path, ArchiveLimits limits)
    : path_(path), limits_(limits), archive_(archive_read_new()), raw_(isGzippedFile(path)) {
    archive_read_support_filter_gzip(archive_);
    if (raw_) {
        archive_read_support_format_raw(archive_);
    } else {
        archive_read_support_format_zip(archive_);
        archive_read_support_format_tar(archive_);
    }
    // Opened without blocking and only when it is a regular file: a FIFO or
    // a device named like an archive would hold the run, or never end.
    fd_ = files::openForReading(path);
    if (fd_ < 0) {
        failure_ = "the archive could not be opened: " + files::lastFailure(path);
    } else if (files::regularFileSize(fd_) < 0) {
        failure_ = "the archive is not a regular file";
    } else if (archive_read_open_fd(archive_, fd_, kBlockSize) == ARCHIVE_OK) {
        opened_ = true;
    } else {
        failure_ = errorOf(archive_, "the archive could not be opened");
    }
}

ArchiveReader::~ArchiveReader() {
    archive_read_free(archive_);
    if (fd_ >= 0) files::closeKeepingError(fd_);
}

// A compressed tar is inflated as one stream, entries passed over included,
// which the first filter's count of bytes measures, and the entry ahead,
// whose stated size is passed over whole unless it is a cell's: it is
// counted before, not after, inflating it. A zip's entries are inflated one
// by one, and only those read.
bool ArchiveReader::pastLimits(std::uint64_t ahead) {
    const la_int64_t streamed = archive_filter_bytes(archive_, 0);
    const std::uint64_t inflated =
        std::max(inflated_, static_cast<std::uint64_t>(std::max<la_int64_t>(streamed, 0)) + ahead);
    if (inflated > limits_.inflatedBytes) {
        failure_ = "the archive inflates to more than " + std::to_string(limits_.inflatedBytes) +
                   " bytes, more than any delivery of cells";
        return true;
    }
    if (entries_ > limits_.entries) {
        failure_ = "the archive holds more than " + std::to_string(limits_.entries) +
                   " entries, more than any delivery of cells";
        return true;
    }
    return false;
}

ArchiveReader::Next ArchiveReader::next(std::string& name) {
    if (!opened_) return Next::Failed;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(archive_, &entry);
        if (status == ARCHIVE_EOF) return Next::End;
        if (status < ARCHIVE_WARN) {
            failure_ = errorOf(archive_, "the archive is damaged");
            return Next::Failed;
        }
        ++entries_;
        headerAt_ = archive_read_header_position(archive_);
        const la_int64_t stated = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        if (pastLimits(static_cast<std::uint64_t>(std::max<la_int64_t>(stated, 0)))) {
            opened_ = false;
            return Next::Failed;
        }
        entryRead_ = 0;
        // A gzipped file is a cell only by its name: readme.txt.gz holds none.
        if (raw_) {
            name = folderName(path_);
            return isCellName(name) ? Next::Cell : Next::End;
        }
        const char* stored = storedNameOf(entry);
        const std::string storedName = stored ? stored : "";
        if (archive_entry_filetype(entry) != AE_IFREG || !isCellName(storedName)) continue;
        name = safeName(storedName);
        if (name.empty()) {
            name = storedName;
            failure_ = "the name leads out of the archive's folder";
            return Next::Refused;
        }
        return Next::Cell;
    }
}

ssize_t ArchiveReader::read(unsigned char* buffer, std::size_t length) {
    const la_ssize_t got = archive_read_data(archive_, buffer, length);
    if (got < 0) {
        failure_ = errorOf(archive_, "the entry is damaged");
        return -1;
    }
    entryRead_ += static_cast<std::size_t>(got);
    inflated_ += static_cast<std::uint64_t>(got);
    if (entryRead_ > dted::kLongestCellFile) {
        failure_ = "the entry is longer than any DTED cell";
        return -1;
    }
    if (pastLimits(0)) return -1;
    return static_cast<ssize_t>(got);
}

int ArchiveReader::unpack() {
    const int fd = files::createMemoryFile("cell");
    if (fd < 0) {
        failure_ = std::string("no room in memory for the entry: ") + std::strerror(errno);
        return -1;
    }
    std::vector<unsigned char> piece(kBlockSize);
    ssize_t got = 0;
    while ((got = read(piece.data(), piece.size())) > 0) {
        if (!files::writeFully(fd, piece.data(), static_cast<std::size_t>(got))) {
            failure_ = std::string("no room in memory for the entry: ") + std::strerror(errno);
            break;
        }
    }
    if (got != 0 || !files::rewindFile(fd)) {
        files::closeKeepingError(fd);
        return -1;
    }
    return fd;
}

EntryUnpacker::~EntryUnpacker() { drop(); }

void EntryUnpacker::drop() {
    if (unpacked_ >= 0) files::closeKeepingError(unpacked_);
    unpacked_ = -1;
}

bool EntryUnpacker::reach(const std::string& path, int index) {
    if (path != path_ || index <= position_ || !reader_) {
        reader_ = std::make_unique<ArchiveReader>(path);
        path_ = path;
        position_ = -1;
        readFrom_ = false;
    }
    std::string name;
    while (position_ < index) {
        const auto next = reader_->next(name);
        if (next == ArchiveReader::Next::End || next == ArchiveReader::Next::Failed) {
            failure_ = next == ArchiveReader::Next::End ? "the entry is no longer in the archive" : reader_->failure();
            reader_.reset();
            return false;
        }
        ++position_;
        if (position_ == index && next == ArchiveReader::Next::Refused) {
            failure_ = reader_->failure();
            return false;
        }
    }
    return true;
}

int EntryUnpacker::unpack(const std::string& path, int index, std::int64_t headerAt) {
    if (path == path_ && index == position_ && unpacked_ >= 0) return unpacked_;
    drop();
    bool reached = reach(path, index);
    if ((!reached || reader_->headerAt() != headerAt) && readFrom_) {
        reader_.reset();
        reached = reach(path, index);
    }
    if (!reached) return -1;
    if (reader_->headerAt() != headerAt) {
        failure_ = "the entry is not where the archive's listing found it; the archive is damaged";
        return -1;
    }
    readFrom_ = true;
    unpacked_ = reader_->unpack();
    if (unpacked_ < 0) failure_ = reader_->failure();
    return unpacked_;
}

}  // namespace cell_archive
