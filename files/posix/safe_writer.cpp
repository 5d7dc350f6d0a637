#include "files/safe_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/falloc.h>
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

#include "files/folder_sync.h"
#include "files/full_io.h"
#include "files/messages.h"
#include "files/temporary_names.h"

namespace files {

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
    const std::string folder = parentFolder(target);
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

// Holds back every signal while it lives: a stop handler that removes the
// temporary file must find it named as the writer left it.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        ::sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &previous_);
    }
    ~SignalsHeld() {
        const int saved = errno;
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
        errno = saved;
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// A stop signal between creating the file and publishing its name would
// leave the file behind, so none is taken until both are done; the fence
// keeps the name's bytes ahead of the flag for a handler that reads them.
int createPending(std::string& name) {
    const SignalsHeld held;
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0 && name.size() < pendingPath.size()) {
        std::memcpy(pendingPath.data(), name.c_str(), name.size() + 1);
        std::atomic_signal_fence(std::memory_order_release);
        pendingSet = 1;
    }
    return fd;
}

constexpr unsigned kNoReplace = 1;  // RENAME_NOREPLACE
constexpr unsigned kExchange = 2;   // RENAME_EXCHANGE

int renameWith(const char* from, const char* to, unsigned flags) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
#else
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, flags));
#endif
}

// Some file systems (NFS, many FUSE ones) refuse the no-replace rename; a
// hard link fails just as surely on a taken name. One that has neither gets
// the look-then-rename that is all it allows.
int publishWithoutReplacing(const char* from, const char* to) {
    if (renameWith(from, to, kNoReplace) == 0) return 0;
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

// "No such file or directory" for a new file means its folder is missing;
// saying which folder spares the user guessing which part of the path.
std::string openFailureReason(const std::string& target, int error) {
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    struct stat info {};
    if (error == ENOENT && ::stat(folder.c_str(), &info) != 0) return target + ": folder " + folder + " does not exist";
    if (error == ENOTDIR && ::stat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        return target + ": " + folder + " is not a folder";
    }
    return systemReason(target, error);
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

SafeWriter::~SafeWriter() {
    const int saved = errno;
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty() && !published_) {
        ::unlink(temporary_.c_str());
        forgetPending();
    }
    errno = saved;
}

Result SafeWriter::open() {
    const OutputLook look = lookAtOutput(target_);
    if (!look.refusal.ok) return look.refusal;
    if (options_.replace == ReplacePolicy::Replace) replaced_ = options_.seen ? options_.seen : look.existing;
    removeStaleTemporaryFiles(target_);
    std::string name = temporaryFilePrefix(target_, ::getpid()) + std::string(kTemporaryUniqueLength, 'X');
    fd_ = createPending(name);
    if (fd_ < 0) return Result::failure(text::kCouldNotOpen, openFailureReason(target_, errno));
    temporary_ = std::move(name);
    return Result::success();
}

// Kept to the file's length: a file that ends short of the room (a stopped
// run) leaves no blocks past its end.
void SafeWriter::reserve(std::uint64_t length) {
    if (fd_ >= 0) ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length));
}

// A replaced file keeps its permission bits and, where the process may, its
// owner and group; never the set-user-ID, set-group-ID and sticky bits, which
// would hand the new bytes the old file's powers.
Result SafeWriter::publish() {
    if (fd_ < 0) return Result::failure(text::kCouldNotWrite, systemReason(target_, EBADF));
    mode_t mode = newFileMode();
    if (replaced_ && S_ISREG(replaced_->status.st_mode)) {
        const struct stat& replaced = replaced_->status;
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

    {
        const SignalsHeld held;
        if (Result named = takeTargetName(); !named.ok) return named;
        published_ = true;
        forgetPending();
    }
    if (options_.sync && !syncFolder(parentFolder(target_))) return writeFailure();
    return Result::success();
}

Result SafeWriter::takeFreeName() {
    if (publishWithoutReplacing(temporary_.c_str(), target_.c_str()) == 0) return Result::success();
    if (errno != EEXIST) return writeFailure();
    if (isFolder(target_)) return Result::failure(text::kCouldNotWrite, systemReason(target_, EISDIR));
    return Result::failure(text::kOutputExists, target_);
}

// Leave to replace covers the file the run saw and no other. The exchange
// keeps both files under a name throughout, so the look after it is exact
// and a file that took the name meanwhile is swapped back unharmed. A file
// system that cannot exchange gets the look, then the rename: two calls, a
// few microseconds apart.
Result SafeWriter::replaceSeenFile() {
    struct stat now {};
    if (::lstat(target_.c_str(), &now) != 0) return errno == ENOENT ? takeFreeName() : writeFailure();
    const Result changed = Result::failure(text::kOutputChanged, target_);
    if (!replaced_->unchanged(now)) return changed;
    if (renameWith(temporary_.c_str(), target_.c_str(), kExchange) != 0) {
        if (errno == ENOENT) return takeFreeName();
        if (errno != EINVAL && errno != ENOSYS) return writeFailure();
        return ::rename(temporary_.c_str(), target_.c_str()) == 0 ? Result::success() : writeFailure();
    }
    // The exchange itself set the change time; the size still tells a file
    // written to in place.
    struct stat swapped {};
    if (::lstat(temporary_.c_str(), &swapped) == 0 && replaced_->sameFile(swapped) &&
        swapped.st_size == replaced_->status.st_size) {
        ::unlink(temporary_.c_str());
        return Result::success();
    }
    renameWith(temporary_.c_str(), target_.c_str(), kExchange);
    return changed;
}

void SafeWriter::forgetPending() {
    if (pendingSet && temporary_ == pendingPath.data()) pendingSet = 0;
}

}  // namespace files
