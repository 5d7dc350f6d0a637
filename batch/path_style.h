// How the system spells paths, where printing them depends on it.
#pragma once

#include <string>

namespace batch {

// On Windows a backslash separates folders and no name can hold one, so
// printed bare it cannot be taken for the start of an escape. Its volumes
// take names that differ only in case for the same file.
#ifdef _WIN32
inline constexpr bool kBackslashSeparatesFolders = true;
inline constexpr bool kNamesIgnoreCase = true;
#else
inline constexpr bool kBackslashSeparatesFolders = false;
inline constexpr bool kNamesIgnoreCase = false;
#endif

// The path as the file system tells names apart: where case is ignored,
// with ASCII letters in lower case (cell names are ASCII).
inline std::string pathAsTheSystemCompares(std::string path) {
    if (!kNamesIgnoreCase) return path;
    for (char& c : path) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return path;
}

}  // namespace batch
