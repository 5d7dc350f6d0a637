#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "dtedFunctions.h"
#include "messages.h"
#include "posix_io.h"

namespace {

std::array<char, 4200> pendingPath{};
volatile std::sig_atomic_t pendingSet = 0;

std::string temporaryTemplate(const std::string& path) { return dted::temporaryFilePrefix(path) + "XXXXXX"; }

// A replaced file keeps its permission bits; a new one gets what the umask
// allows, as if it had been created directly.
mode_t modeForTarget(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

class TemporaryFile {
public:
    // A stop signal between creating the file and publishing its name would
    // leave the file behind, so none is taken until both are done; the fence
    // keeps the name's bytes ahead of the flag for a handler that reads them.
    explicit TemporaryFile(const std::string& target) : name_(temporaryTemplate(target)) {
        sigset_t all;
        sigset_t previous;
        ::sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &previous);
        fd_ = ::mkstemp(name_.data());
        const int saved = errno;
        created_ = fd_ >= 0;
        if (created_ && name_.size() < pendingPath.size()) {
            std::memcpy(pendingPath.data(), name_.c_str(), name_.size() + 1);
            std::atomic_signal_fence(std::memory_order_release);
            pendingSet = 1;
        }
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        errno = saved;
    }
    ~TemporaryFile() {
        const int saved = errno;
        if (fd_ >= 0) ::close(fd_);
        if (created_ && !renamed_) ::unlink(name_.c_str());
        pendingSet = 0;
        errno = saved;
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    bool renameTo(const std::string& target) {
        renamed_ = ::rename(name_.c_str(), target.c_str()) == 0;
        return renamed_;
    }

private:
    std::string name_;
    int fd_ = -1;
    bool created_ = false;
    bool renamed_ = false;
};

}  // namespace

// The temporary file lives beside the target so that the final rename stays
// within one file system and is atomic. The target's name is cut short in it
// where needed, so that a target named as long as a folder allows still gets
// a temporary file.
std::string dted::temporaryFilePrefix(const std::string& target) {
    const std::size_t room = NAME_MAX - 1 - std::strlen(kTemporaryMarker) - kTemporaryUniqueLength;
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + name.substr(0, room) + kTemporaryMarker;
}

const char* dted::pendingTemporaryFile() { return pendingSet ? pendingPath.data() : ""; }

dted::Result writeDTEDData(const std::string& path) {
    using dted::Result;
    namespace text = dted::text;

    unsigned char header[dted::kHeaderLength];
    for (const auto& f : dted::kHeaderFields) std::memcpy(header + f.offset, f.store, f.width);
    const mode_t mode = modeForTarget(path);

    TemporaryFile temporary(path);
    if (temporary.fd() < 0) return Result::failure(text::kCouldNotOpen, dted::systemReason(path, errno));

    const bool written = dted::writeFully(temporary.fd(), header, sizeof header) &&
                         dted::writeFully(temporary.fd(), cDATASET, static_cast<std::size_t>(DATASETLENGTH)) &&
                         ::fchmod(temporary.fd(), mode) == 0;
    if (!written || !temporary.close() || !temporary.renameTo(path)) {
        return Result::failure(text::kCouldNotWrite, dted::systemReason(path, errno));
    }
    return Result::success();
}
