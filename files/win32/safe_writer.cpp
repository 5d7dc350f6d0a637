// The Windows safe writer: the same temporary names and guarantees as on
// POSIX, through UTF-16 Win32 calls. MoveFileExW without
// MOVEFILE_REPLACE_EXISTING never takes a name that exists; Windows has no
// exchange of two names, so the file to replace is looked at just before
// the move that replaces it.
#include "files/safe_writer.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include "files/full_io.h"
#include "files/messages.h"
#include "files/temporary_names.h"
#include "files/win32/wide_paths.h"

namespace files {

namespace {

std::array<char, 4200> pendingPath{};
volatile std::sig_atomic_t pendingSet = 0;

// A name in a folder holds at most 255 UTF-16 units; counted in bytes here,
// which is never fewer.
constexpr std::size_t kLongestName = 255;
const char* const kTemporaryLetters = "abcdefghijklmnopqrstuvwxyz0123456789";

std::size_t lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

const std::string& hostName() {
    static const std::string name = [] {
        wchar_t wide[MAX_COMPUTERNAME_LENGTH + 1] = {};
        DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
        ::GetComputerNameW(wide, &length);
        return narrowed(std::wstring(wide, length));
    }();
    return name;
}

std::string folderOf(const std::string& path) {
    const auto slash = lastSeparator(path);
    if (slash == std::string::npos) return ".";
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string sharedPrefix(const std::string& target) {
    const auto slash = lastSeparator(target);
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + temporaryNameStart(name, hostName(), kLongestName);
}

void forEachTemporaryFile(const std::string& target, const std::function<void(const std::string&, pid_t)>& found) {
    const std::string prefix = sharedPrefix(target);
    const std::string start = prefix.substr(lastSeparator(prefix) + 1);
    const std::string folder = folderOf(target);
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileW(win32Path(prefix + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = narrowed(entry.cFileName);
        if (const long long writer = temporaryFileWriter(name, start))
            found(folder + "\\" + name, static_cast<pid_t>(writer));
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
}

bool isRunning(pid_t writer) {
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(writer));
    if (!process) return ::GetLastError() != ERROR_INVALID_PARAMETER;
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
}

void removeStaleTemporaryFiles(const std::string& target) {
    const pid_t self = static_cast<pid_t>(::GetCurrentProcessId());
    forEachTemporaryFile(target, [self](const std::string& path, pid_t writer) {
        if (writer != self && !isRunning(writer)) ::DeleteFileW(win32Path(path).c_str());
    });
}

std::string uniquePart() {
    static std::atomic<unsigned long long> made{0};
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    unsigned long long seed = static_cast<unsigned long long>(now.QuadPart) * 6364136223846793005ull + ++made;
    std::string part;
    for (std::size_t i = 0; i < kTemporaryUniqueLength; ++i) {
        part += kTemporaryLetters[seed % 36];
        seed /= 36;
    }
    return part;
}

// Shared only for deletion: no other program can read or write the file
// half-written, and the Ctrl+C handler (on a thread of its own, reading the
// name once the flag says it is whole) can still remove it.
int createPending(std::string& name, const std::string& prefix) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix + uniquePart();
        const HANDLE file =
            ::CreateFileW(win32Path(name).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS) continue;
            errno = errnoFor(::GetLastError());
            return -1;
        }
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(file);
            ::DeleteFileW(win32Path(name).c_str());
            errno = EMFILE;
            return -1;
        }
        if (name.size() < pendingPath.size()) {
            std::memcpy(pendingPath.data(), name.c_str(), name.size() + 1);
            std::atomic_thread_fence(std::memory_order_release);
            pendingSet = 1;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

bool isFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(win32Path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A sharing violation (the target open in another program) fails the move;
// the temporary file is then removed, and the target is as it was.
Result moveOnto(const std::string& temporary, const std::string& target, DWORD flags) {
    if (::MoveFileExW(win32Path(temporary).c_str(), win32Path(target).c_str(), flags)) return Result::success();
    const DWORD error = ::GetLastError();
    const bool taken = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
    if (isFolder(target)) return Result::failure(text::kCouldNotWrite, systemReason(target, EISDIR));
    if (taken && !(flags & MOVEFILE_REPLACE_EXISTING)) return Result::failure(text::kOutputExists, target);
    return Result::failure(text::kCouldNotWrite, win32Reason(target, error));
}

}  // namespace

std::string temporaryFilePrefix(const std::string& target, pid_t writer) {
    return sharedPrefix(target) + std::to_string(writer) + "-";
}

void removeTemporaryFiles(const std::string& target, pid_t writer) {
    forEachTemporaryFile(target, [writer](const std::string& path, pid_t owner) {
        if (owner == writer) ::DeleteFileW(win32Path(path).c_str());
    });
}

const char* pendingTemporaryFile() { return pendingSet ? pendingPath.data() : ""; }

SafeWriter::~SafeWriter() {
    const int saved = errno;
    if (fd_ >= 0) ::_close(fd_);
    if (!temporary_.empty() && !published_) {
        ::DeleteFileW(win32Path(temporary_).c_str());
        forgetPending();
    }
    errno = saved;
}

Result SafeWriter::open() {
    const OutputLook look = lookAtOutput(target_);
    if (!look.refusal.ok) return look.refusal;
    if (options_.replace == ReplacePolicy::Replace) replaced_ = options_.seen ? options_.seen : look.existing;
    removeStaleTemporaryFiles(target_);
    std::string name;
    fd_ = createPending(name, temporaryFilePrefix(target_, static_cast<pid_t>(::GetCurrentProcessId())));
    if (fd_ < 0) return Result::failure(text::kCouldNotOpen, systemReason(target_, errno));
    temporary_ = std::move(name);
    return Result::success();
}

// Not asked for on Windows: the file grows as it is written.
void SafeWriter::reserve(std::uint64_t) {}

// The file keeps the permissions it was given in its folder, as any new
// file there would.
Result SafeWriter::publish() {
    if (fd_ < 0) return Result::failure(text::kCouldNotWrite, systemReason(target_, EBADF));
    if (options_.sync && !::FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(fd_)))) {
        return Result::failure(text::kCouldNotWrite, win32Reason(target_, ::GetLastError()));
    }
    const int fd = fd_;
    fd_ = -1;
    if (::_close(fd) != 0) return writeFailure();

    if (Result named = takeTargetName(); !named.ok) return named;
    published_ = true;
    forgetPending();
    return Result::success();
}

Result SafeWriter::takeFreeName() { return moveOnto(temporary_, target_, options_.sync ? MOVEFILE_WRITE_THROUGH : 0); }

// Leave to replace covers the file the run saw and no other. Between the
// look and the move lies the time of one call: a file that takes the name
// in that moment is replaced, which an exchange of names would prevent.
Result SafeWriter::replaceSeenFile() {
    const std::optional<SeenFile> now = seeFile(target_);
    if (!now) return takeFreeName();
    if (!replaced_->unchanged(now->status)) return Result::failure(text::kOutputChanged, target_);
    return moveOnto(temporary_, target_, MOVEFILE_REPLACE_EXISTING | (options_.sync ? MOVEFILE_WRITE_THROUGH : 0));
}

void SafeWriter::forgetPending() {
    if (pendingSet && temporary_ == pendingPath.data()) pendingSet = 0;
}

}  // namespace files
