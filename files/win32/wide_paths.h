// Paths and errors at the Win32 boundary: the program keeps paths in UTF-8,
// every Win32 call takes them in UTF-16.
#pragma once

#include <string>

namespace files {

std::wstring widened(const std::string& utf8);
std::string narrowed(const std::wstring& utf16);

// `path` for a wide Win32 call: in UTF-16, and made absolute under "\\?\"
// when it is too long for the old 260-character limit.
std::wstring win32Path(const std::string& path);

// True when the last part of `path` is a device name Windows keeps in every
// folder (CON, PRN, AUX, NUL, COM1-9, LPT1-9), with any extension.
bool isReservedDeviceName(const std::string& path);

// The errno value nearest a Win32 error, for callers that speak errno.
int errnoFor(unsigned long win32Error);

// "path: reason" for a Win32 error.
std::string win32Reason(const std::string& path, unsigned long win32Error);

}  // namespace files
