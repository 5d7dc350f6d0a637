/*
 * Judges names by their endings, without touching the disk. The questions about archives share one
 * lookup in an ordered extension list, so they agree on which extension a path has.
 */
#include "archive/archive_names.h"

#include <algorithm>
#include <cctype>

#include "files/path_separators.h"

namespace cell_archive {

namespace {

std::string lowered(std::string text) {
    // The unsigned parameter matters: std::tolower is undefined for negative values, which bytes
    // above 127 can be as plain char.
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

}  // namespace

bool isArchive(const std::string& path) { return archiveExtension(path) != nullptr; }

bool isCellName(const std::string& name) {
    const std::string low = lowered(name);
    // For "n45.dt1" the last character is cut off, "n45.dt" must end in ".dt", and the digit is
    // checked alone. A bare ".dt1" has no stem and fails the length test.
    return low.size() > 4 && endsWith(low.substr(0, low.size() - 1), ".dt") && low.back() >= '0' && low.back() <= '2';
}

bool isGzippedFile(const std::string& path) {
    const char* extension = archiveExtension(path);
    return extension && std::string(extension) == ".gz";
}

std::string folderName(const std::string& path) {
    // Without a separator, npos + 1 wraps to 0 and the whole path is the name.
    const std::string name = path.substr(path.find_last_of(files::kFolderSeparators) + 1);
    const char* extension = archiveExtension(name);
    return extension ? name.substr(0, name.size() - std::string(extension).size()) : name;
}

}  // namespace cell_archive
