/*
 * Judges path names by their text alone, without asking the file system. whyNotInside cuts a path
 * at its separators and hands each part to whyNotAName; the first reason found ends the walk, and
 * an empty string means the name is accepted.
 */
#include "batch/output_names.h"

#include <cctype>

#include "files/path_separators.h"

namespace batch {

namespace {

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Windows opens the device for such a name whatever follows its first dot.
bool isDeviceName(const std::string& name) {
    // Cut at the first dot, not the last: "aux.tar.gz" gives AUX and is refused, while
    // "auxiliary.txt" gives AUXILIARY and passes.
    const std::string stem = upper(name.substr(0, name.find('.')));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1' &&
           stem[3] <= '9';
}

}  // namespace

std::string whyNotAName(const std::string& name) {
    if (name.empty()) return "an empty name";
    if (name.find_first_not_of('.') == std::string::npos) return "a name of dots only leads out of its folder";
    for (char c : name) {
        if (files::isFolderSeparator(c)) return "a name holding a folder separator";
    }
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
        return "a name that Windows takes for a drive";
    }
    if (isDeviceName(name)) return "a name that Windows keeps for a device";
    return "";
}

std::string whyNotInside(const std::string& relative) {
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < relative.size() && !files::isFolderSeparator(relative[end])) ++end;
        const std::string why = whyNotAName(relative.substr(start, end - start));
        if (!why.empty()) return why;
        if (end == relative.size()) return "";
        // A separator at the end leaves start at size(), so one more, empty part is judged: "a/"
        // is refused, as are "/a" and "a//b".
        start = end + 1;
    }
}

}  // namespace batch
