/*
 * Takes snapshots of a folder before and after a converter run and turns their differences into
 * text, so that a failing test shows what changed. The rest starts the converter through runChild
 * and builds the strings its runs need or are compared with.
 */
#include "fault_scene.h"

#include <dirent.h>

#include <cstdlib>

#include "test_files.h"

namespace fault {

const char* const kFolderEntry = "<folder>";

// Looks one level deep; a folder that cannot be opened gives an empty map, the same as an empty
// folder.
FolderContents contentsOf(const std::string& folder) {
    FolderContents contents;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return contents;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        if (entry->d_type == DT_DIR) {
            // Only the marker is kept, so changes inside a subfolder go unnoticed.
            contents[name] = kFolderEntry;
        } else {
            const auto bytes = testing_support::readFile(path);
            contents[name] = std::string(bytes.begin(), bytes.end());
        }
    }
    ::closedir(dir);
    return contents;
}

// The first pass finds removed and changed entries, the second added ones. Contents are compared,
// not just sizes: "old" emptied gives "changed: n45.dt2 (3 bytes before, 0 after)".
std::string differences(const FolderContents& expected, const FolderContents& actual) {
    std::string report;
    for (const auto& [name, bytes] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end()) {
            report += "removed: " + name + "\n";
        } else if (found->second != bytes) {
            report += "changed: " + name + " (" + std::to_string(bytes.size()) + " bytes before, " +
                      std::to_string(found->second.size()) + " after)\n";
        }
    }
    for (const auto& [name, bytes] : actual) {
        if (!expected.count(name)) report += "added: " + name + "\n";
    }
    return report;
}

ChildResult convert(const std::string& input, const std::string& output, const ChildConditions& conditions) {
    return runChild({HARLUNE_CONVERT, "--force", input, output}, conditions);
}

// Settings are joined by colons: a=1 in the environment and b=0 in more give ASAN_OPTIONS=a=1:b=0.
// An unset or empty variable adds no leading colon.
std::string asanOptionsWith(const std::string& more) {
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (options && *options ? std::string(options) + ":" : "") + more;
}

std::string failureText(const std::string& message, const std::string& path, const std::string& reason) {
    return "harlune-convert: " + message + "\n" + path + (reason.empty() ? "" : ": " + reason) + "\n";
}

}  // namespace fault
