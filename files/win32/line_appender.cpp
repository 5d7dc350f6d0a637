/*
 * Appends lines to a file through a handle that can only add at the end. open() must succeed
 * before append(): it checks what the handle refers to, then hands it to a C library descriptor,
 * which the destructor closes. Failures come back as a Result with the path and the reason in
 * words.
 */
#include "files/line_appender.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "files/messages.h"
#include "files/win32/wide_paths.h"

namespace files {

namespace {

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

}  // namespace

LineAppender::~LineAppender() {
    if (fd_ >= 0) ::_close(fd_);
}

// FILE_APPEND_DATA without FILE_WRITE_DATA: every write lands at the end,
// as O_APPEND does.
Result LineAppender::open(const std::string& path) {
    path_ = path;
    // A link at the path is opened itself, not followed, so the attribute check below can see it
    // and refuse it.
    HANDLE file =
        ::CreateFileW(win32Path(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Result::failure(text::kCouldNotOpen, win32Reason(path, ::GetLastError()));
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        ::CloseHandle(file);
        return Result::failure(text::kCouldNotOpen, win32Reason(path, ERROR_INVALID_FUNCTION));
    }
    // Once this succeeds the descriptor owns the handle; only on failure must the handle be closed
    // directly.
    fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd_ < 0) {
        ::CloseHandle(file);
        return Result::failure(text::kCouldNotOpen, win32Reason(path, ERROR_TOO_MANY_OPEN_FILES));
    }
    return Result::success();
}

Result LineAppender::append(const std::string& line) {
    // Text and newline go out in one write, so that another appender's line does not come between
    // them.
    const std::string whole = line + "\n";
    DWORD written = 0;
    if (!::WriteFile(handleOf(fd_), whole.data(), static_cast<DWORD>(whole.size()), &written, nullptr))
        return Result::failure(text::kCouldNotWrite, win32Reason(path_, ::GetLastError()));
    if (written != whole.size()) return Result::failure(text::kCouldNotWrite, win32Reason(path_, ERROR_DISK_FULL));
    return Result::success();
}

}  // namespace files
