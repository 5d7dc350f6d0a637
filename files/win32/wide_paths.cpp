/*
 * Carries UTF-8 paths to the wide Win32 calls and turns what comes back into UTF-8 and errno
 * terms. Paths near the MAX_PATH limit are rewritten in the extended form, and device names are
 * recognised from the text alone. Error codes go through errnoFor, whose EIO also tells
 * win32Reason that no closer errno exists. The functions share no state, so they can be called in
 * any order.
 */
#include "files/win32/wide_paths.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

namespace files {

namespace {

// Room left under MAX_PATH for the 8.3 name a folder's files may get.
constexpr std::size_t kShortPathRoom = MAX_PATH - 12;

std::string upperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

}  // namespace

std::wstring widened(const std::string& utf8) {
    if (utf8.empty()) return {};
    // The first call only measures, and as the size is passed in, no terminator is counted. A size
    // of zero is an error to this call, hence the early return for empty text.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

std::string narrowed(const std::wstring& utf16) {
    if (utf16.empty()) return {};
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), utf8.data(), length, nullptr,
                          nullptr);
    return utf8;
}

std::wstring win32Path(const std::string& path) {
    std::wstring wide = widened(path);
    // The limit is 260 - 12 = 248 units, measured on the path as given; a path already in the
    // extended form is left alone.
    if (wide.size() < kShortPathRoom || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
    // The extended form switches off the resolving of ".." and forward slashes, so the path is
    // made absolute first. This call returns the length with its terminator, the second one
    // without, so the resize drops it.
    const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return wide;
    std::wstring full(length, L'\0');
    full.resize(::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr));
    // A share such as \\server\share\a becomes \\?\UNC\server\share\a, its two leading backslashes
    // giving way to the prefix.
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

bool isReservedDeviceName(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    // Only the last part up to its first dot counts, in capitals and without trailing spaces:
    // "out/nul.txt" gives NUL and "com1 .log" gives COM1, both reserved, while COM0 and COM10 are
    // not.
    std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
    stem = upperAscii(stem.substr(0, stem.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && stem[3] >= '1' &&
           stem[3] <= '9';
}

int errnoFor(unsigned long win32Error) {
    switch (win32Error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EBUSY;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_INVALID_NAME:
            return EINVAL;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EIO;
    }
}

// The C library's words where errno has the same meaning, so that a
// failure reads as it does on Linux; its own words where errno has none.
std::string win32Reason(const std::string& path, unsigned long win32Error) {
    switch (win32Error) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return path + ": the file is in use by another program";
        case ERROR_INVALID_NAME:
            return path + ": not a valid file name on Windows";
        default:
            break;
    }
    // ERROR_DISK_FULL becomes ENOSPC and gets strerror's words; ERROR_INVALID_FUNCTION has no case
    // of its own, becomes EIO and reads "Windows error 1".
    const int error = errnoFor(win32Error);
    if (error != EIO) return path + ": " + std::strerror(error);
    return path + ": Windows error " + std::to_string(win32Error);
}

}  // namespace files
