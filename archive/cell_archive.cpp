#include "cell_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cctype>

namespace cell_archive {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Archive extensions, longest first so that ".tar.gz" wins over ".gz".
const char* const kExtensions[] = {".tar.gz", ".tgz", ".tar", ".zip", ".gz"};

const char* archiveExtension(const std::string& path) {
    const std::string name = lowered(path);
    for (const char* extension : kExtensions) {
        if (endsWith(name, extension)) return extension;
    }
    return nullptr;
}

bool hasCellExtension(const std::string& name) {
    const std::string low = lowered(name);
    return low.size() > 4 && endsWith(low.substr(0, low.size() - 1), ".dt") && low.back() >= '0' && low.back() <= '2';
}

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

}  // namespace

bool isArchive(const std::string& path) { return archiveExtension(path) != nullptr; }

bool isGzippedFile(const std::string& path) {
    const char* extension = archiveExtension(path);
    return extension && std::string(extension) == ".gz";
}

std::string folderName(const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const char* extension = archiveExtension(name);
    return extension ? name.substr(0, name.size() - std::string(extension).size()) : name;
}

ArchiveReader::ArchiveReader(const std::string& path)
    : path_(path), archive_(archive_read_new()), raw_(isGzippedFile(path)) {
    archive_read_support_filter_gzip(archive_);
    if (raw_) {
        archive_read_support_format_raw(archive_);
    } else {
        archive_read_support_format_zip(archive_);
        archive_read_support_format_tar(archive_);
    }
    if (archive_read_open_filename(archive_, path.c_str(), kBlockSize) == ARCHIVE_OK) {
        opened_ = true;
    } else {
        failure_ = errorOf(archive_, "the archive could not be opened");
    }
}

ArchiveReader::~ArchiveReader() { archive_read_free(archive_); }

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
        if (raw_) {
            name = folderName(path_);
            return Next::Cell;
        }
        const char* stored = archive_entry_pathname(entry);
        const std::string storedName = stored ? stored : "";
        if (archive_entry_filetype(entry) != AE_IFREG || !hasCellExtension(storedName)) continue;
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
    return static_cast<ssize_t>(got);
}

}  // namespace cell_archive
