// What separates folders in a path: '/' on every system, and on Windows '\'
// too. One place for it, as paths cross every room.
#pragma once

#include <cstring>

namespace files {

#ifdef _WIN32
inline constexpr char kFolderSeparators[] = "/\\";
#else
inline constexpr char kFolderSeparators[] = "/";
#endif

inline bool isFolderSeparator(char c) { return c != '\0' && std::strchr(kFolderSeparators, c) != nullptr; }

}  // namespace files
