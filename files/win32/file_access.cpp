#include "files/file_access.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>

#include "files/win32/wide_paths.h"

namespace files {

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

// Keeps the Win32 error for lastFailure and errno for the C library's users.
void noteFailure(DWORD error) {
    lastError = error;
    errno = errnoFor(error);
}

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// The C library's descriptor for `file`, which it then owns; -1, the handle
// closed, when it has no descriptor left.
int descriptorOf(HANDLE file, int flags) {
    if (file == INVALID_HANDLE_VALUE) {
        noteFailure(::GetLastError());
        return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), flags | _O_BINARY);
    if (fd < 0) {
        noteFailure(ERROR_TOO_MANY_OPEN_FILES);
        ::CloseHandle(file);
    }
    return fd;
}

}  // namespace

// Other programs may read, write, rename or delete the file while it is
// read, as they may on Linux; a change shows in the records' checks.
int openForReading(const std::string& path) {
    return descriptorOf(
        ::CreateFileW(win32Path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr),
        _O_RDONLY);
}

int reopenForReading(int fd) {
    const int own = ::_dup(fd);
    if (own < 0 || ::_lseeki64(own, 0, SEEK_SET) != 0) {
        noteFailure(::GetLastError());
        if (own >= 0) closeKeepingError(own);
        return -1;
    }
    return own;
}

void closeKeepingError(int fd) {
    const int saved = errno;
    ::_close(fd);
    errno = saved;
}

ssize_t readFullyAt(int fd, void* buffer, std::size_t length, off_t offset) {
    auto* at = static_cast<unsigned char*>(buffer);
    std::size_t got = 0;
    while (got < length) {
        const unsigned long long position = static_cast<unsigned long long>(offset) + got;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(position);
        where.OffsetHigh = static_cast<DWORD>(position >> 32);
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(length - got, 1u << 30));
        DWORD n = 0;
        if (!::ReadFile(handleOf(fd), at + got, wanted, &n, &where)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF) break;
            noteFailure(error);
            return -1;
        }
        if (n == 0) break;
        got += n;
    }
    return static_cast<ssize_t>(got);
}

long long regularFileSize(int fd) {
    LARGE_INTEGER size{};
    if (::GetFileType(handleOf(fd)) != FILE_TYPE_DISK || !::GetFileSizeEx(handleOf(fd), &size)) return -1;
    return size.QuadPart;
}

PathKind pathKind(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(win32Path(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::Folder : PathKind::Other;
    }
    const DWORD error = ::GetLastError();
    noteFailure(error);
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathKind::Missing : PathKind::Unreachable;
}

bool readRangesAt(int fd, const ReadRange* ranges, int count, off_t offset) {
    for (int i = 0; i < count; ++i) {
        const ssize_t got = readFullyAt(fd, ranges[i].into, ranges[i].length, offset);
        if (got < 0 || static_cast<std::size_t>(got) < ranges[i].length) return false;
        offset += got;
    }
    return true;
}

long long fileLength(int fd) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handleOf(fd), &size)) {
        noteFailure(::GetLastError());
        return -1;
    }
    return size.QuadPart;
}

// Windows has no file that lives in memory alone. Nearest comes a file in
// the temporary folder marked temporary, which the system keeps in its cache
// rather than writing it out, and deleted on close, which the system does
// when the last handle goes, a program killed included: nothing is left.
// Nobody else may open it. Its name holds the process and a count, so that
// two programs, or two calls, never meet on one.
int createMemoryFile(const char* name) {
    std::wstring folder(MAX_PATH + 1, L'\0');
    const DWORD length = ::GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    if (length == 0 || length >= folder.size()) {
        noteFailure(length == 0 ? ::GetLastError() : ERROR_BUFFER_OVERFLOW);
        return -1;
    }
    folder.resize(length);
    static std::atomic<unsigned long> made{0};
    for (;;) {
        const std::wstring path = folder + L"harlune-" + widened(name) + L"-" +
                                  std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(made++) + L".tmp";
        const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        // A name left by an earlier process of the same id: the next count.
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS) continue;
        return descriptorOf(file, _O_RDWR);
    }
}

bool rewindFile(int fd) {
    LARGE_INTEGER start{};
    if (::SetFilePointerEx(handleOf(fd), start, nullptr, FILE_BEGIN)) return true;
    noteFailure(::GetLastError());
    return false;
}

std::string lastFailure(const std::string& path) { return win32Reason(path, lastError); }

}  // namespace files
