#include "cell_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <functional>

#include "messages.h"
#include "posix_io.h"
#include "temporary_names.h"

namespace dted {

namespace {

std::array<char, 4200> pendingPath{};
volatile std::sig_atomic_t pendingSet = 0;

const std::string& hostName() {
    static const std::string name = [] {
        char text[HOST_NAME_MAX + 1] = {};
        ::gethostname(text, sizeof text - 1);
        return std::string(text);
    }();
    return name;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The temporary names for `target` up to the writer's pid. The target's name
// is cut short where needed, so that a target named as long as a folder
// allows still gets a temporary file, whatever the pid.
std::string sharedPrefix(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + temporaryNameStart(name, hostName(), NAME_MAX);
}

// Calls `found` with the path and writer of each temporary file for `target`.
void forEachTemporaryFile(const std::string& target, const std::function<void(const std::string&, pid_t)>& found) {
    const std::string prefix = sharedPrefix(target);
    const std::string start = prefix.substr(prefix.rfind('/') + 1);
    const std::string folder = folderOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (const long long writer = temporaryFileWriter(entry->d_name, start)) {
            found(folder + "/" + entry->d_name, static_cast<pid_t>(writer));
        }
    }
    ::closedir(dir);
}

// A writer killed outright (kill -9, a crash, a power cut) could not remove
// its file; once it is gone nobody else will.
void removeStaleTemporaryFiles(const std::string& target) {
    const pid_t self = ::getpid();
    forEachTemporaryFile(target, [self](const std::string& path, pid_t writer) {
        if (writer != self && ::kill(writer, 0) != 0 && errno == ESRCH) ::unlink(path.c_str());
    });
}

// A new file gets what the umask allows, as if it had been created directly.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A stop signal between creating the file and publishing its name would
// leave the file behind, so none is taken until both are done; the fence
// keeps the name's bytes ahead of the flag for a handler that reads them.
int createPending(std::string& name) {
    sigset_t all;
    sigset_t previous;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous);
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    const int saved = errno;
    if (fd >= 0 && name.size() < pendingPath.size()) {
        std::memcpy(pendingPath.data(), name.c_str(), name.size() + 1);
        std::atomic_signal_fence(std::memory_order_release);
        pendingSet = 1;
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = saved;
    return fd;
}

int renameWithoutReplacing(const char* from, const char* to) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 1u));
#endif
}

// Some file systems (NFS, many FUSE ones) refuse the no-replace rename; a
// hard link fails just as surely on a taken name. One that has neither gets
// the look-then-rename that is all it allows.
int publishWithoutReplacing(const char* from, const char* to) {
    if (renameWithoutReplacing(from, to) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (::link(from, to) == 0) {
        ::unlink(from);
        return 0;
    }
    if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
    struct stat taken {};
    if (::lstat(to, &taken) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from, to);
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A file system that cannot flush a folder (EINVAL) has nothing to flush.
bool syncFolderOf(const std::string& path) {
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return synced;
}

}  // namespace

std::string temporaryFilePrefix(const std::string& target, pid_t writer) {
    return sharedPrefix(target) + std::to_string(writer) + "-";
}

void removeTemporaryFiles(const std::string& target, pid_t writer) {
    forEachTemporaryFile(target, [writer](const std::string& path, pid_t owner) {
        if (owner == writer) ::unlink(path.c_str());
    });
}

const char* pendingTemporaryFile() { return pendingSet ? pendingPath.data() : ""; }

CellOutput::CellOutput(std::string target, WriteOptions options) : target_(std::move(target)), options_(options) {}

CellOutput::~CellOutput() {
    const int saved = errno;
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty() && !published_) {
        ::unlink(temporary_.c_str());
        forgetPending();
    }
    errno = saved;
}

Result CellOutput::open() {
    removeStaleTemporaryFiles(target_);
    std::string name = temporaryFilePrefix(target_, ::getpid()) + std::string(kTemporaryUniqueLength, 'X');
    fd_ = createPending(name);
    if (fd_ < 0) return Result::failure(text::kCouldNotOpen, systemReason(target_, errno));
    temporary_ = std::move(name);
    return Result::success();
}

Result CellOutput::append(const unsigned char* bytes, std::size_t n) {
    if (fd_ < 0) return Result::failure(text::kCouldNotWrite, systemReason(target_, EBADF));
    return writeFully(fd_, bytes, n) ? Result::success() : writeFailure();
}

// A replaced file keeps its permission bits and, where the process may, its
// owner and group; never the set-user-ID, set-group-ID and sticky bits, which
// would hand the new bytes the old file's powers.
Result CellOutput::publish() {
    if (fd_ < 0) return Result::failure(text::kCouldNotWrite, systemReason(target_, EBADF));
    mode_t mode = newFileMode();
    struct stat replaced {};
    if (options_.replace == ReplacePolicy::Replace && ::lstat(target_.c_str(), &replaced) == 0 &&
        S_ISREG(replaced.st_mode)) {
        mode = replaced.st_mode & 0777;
        if (::fchown(fd_, replaced.st_uid, replaced.st_gid) != 0) {
            // Not root: the group alone is still ours to keep if we belong to it.
            [[maybe_unused]] const int ignored = ::fchown(fd_, static_cast<uid_t>(-1), replaced.st_gid);
        }
    }
    if (::fchmod(fd_, mode) != 0 || (options_.sync && ::fsync(fd_) != 0)) return writeFailure();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return writeFailure();

    if (Result named = takeTargetName(); !named.ok) return named;
    published_ = true;
    forgetPending();
    if (options_.sync && !syncFolderOf(target_)) return writeFailure();
    return Result::success();
}

Result CellOutput::takeTargetName() {
    if (options_.replace == ReplacePolicy::Replace) {
        return ::rename(temporary_.c_str(), target_.c_str()) == 0 ? Result::success() : writeFailure();
    }
    if (publishWithoutReplacing(temporary_.c_str(), target_.c_str()) == 0) return Result::success();
    if (errno != EEXIST) return writeFailure();
    if (isFolder(target_)) return Result::failure(text::kCouldNotWrite, systemReason(target_, EISDIR));
    return Result::failure(text::kOutputExists, target_);
}

Result CellOutput::writeFailure() const { return Result::failure(text::kCouldNotWrite, systemReason(target_, errno)); }

void CellOutput::forgetPending() {
    if (pendingSet && temporary_ == pendingPath.data()) pendingSet = 0;
}

}  // namespace dted
