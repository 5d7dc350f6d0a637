// How the system spells paths, where printing them depends on it.
#pragma once

// On Windows a backslash separates folders and no name can hold one, so
// printed bare it cannot be taken for the start of an escape.
#ifdef _WIN32
inline constexpr bool kBackslashSeparatesFolders = true;
#else
inline constexpr bool kBackslashSeparatesFolders = false;
#endif
