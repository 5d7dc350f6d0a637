// Preloaded into harlune-convert, it watches and steers the writer's calls on
// its temporary file, so that a test can stop the writer at an exact step
// without any sleep:
//   HARLUNE_SHIM_OUTPUT  the output path the test gave the converter
//   HARLUNE_SHIM_TRACE   a file to which each flush and rename is logged as
//                        "fsync temporary", "renameat2 temporary output", ...
//   HARLUNE_SHIM_AT      write, fchmod, fsync, renameat2, rename or link: the
//                        first such call on a temporary file, in each process;
//                        or ppoll: the batch's first wait for its workers,
//                        which then waits, with the stop signals still held
//                        back, until a worker has ended or spoken;
//   HARLUNE_SHIM_HOLD    write: the first write on a temporary file, in each
//                        process, waits for a signal, so that a writer is
//                        still at work whenever the test's signal comes;
//   HARLUNE_SHIM_DO      does, in order, some of (joined by '+'):
//                        "create" another program's file at the output,
//                        "move-over" the same, written beside it and renamed
//                        over it, as `mv -f` does,
//                        "einval" make the call fail with EINVAL,
//                        "signal:N" send signal N to this process,
//                        "group-signal:N" send it to the whole process group.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string pathOfDescriptor(int fd) {
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

bool isTemporary(const std::string& path) { return path.find(".harlune-") != std::string::npos; }

std::string kindOf(const std::string& path) {
    struct stat info {};
    if (isTemporary(path)) return "temporary";
    if (!path.empty() && path == env("HARLUNE_SHIM_OUTPUT")) return "output";
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return "folder";
    return "other";
}

void trace(const std::string& line) {
    const std::string file = env("HARLUNE_SHIM_TRACE");
    if (file.empty()) return;
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string text = line + "\n";
    static const auto realWrite = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(::dlsym(RTLD_NEXT, "write"));
    realWrite(fd, text.data(), text.size());
    ::close(fd);
}

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Runs the test's actions if this is the chosen call; false when the call
// is to fail with errno set.
bool steer(const char* call, const std::string& path, bool anyPath = false) {
    static bool acted = false;
    if (acted || env("HARLUNE_SHIM_AT") != call || !(anyPath || isTemporary(path))) return true;
    acted = true;
    bool proceed = true;
    std::string actions = env("HARLUNE_SHIM_DO") + "+";
    for (std::size_t at = 0, plus; (plus = actions.find('+', at)) != std::string::npos; at = plus + 1) {
        const std::string action = actions.substr(at, plus - at);
        if (action == "create" || action == "move-over") {
            const std::string output = env("HARLUNE_SHIM_OUTPUT");
            const std::string written = action == "create" ? output : output + ".other";
            if (FILE* file = std::fopen(written.c_str(), "w")) {
                std::fputs("another program's file\n", file);
                std::fclose(file);
            }
            if (written != output) real<int (*)(const char*, const char*)>("rename")(written.c_str(), output.c_str());
        } else if (action == "einval") {
            proceed = false;
        } else if (action.rfind("signal:", 0) == 0) {
            ::kill(::getpid(), std::atoi(action.c_str() + 7));
        } else if (action.rfind("group-signal:", 0) == 0) {
            ::kill(0, std::atoi(action.c_str() + 13));
        }
    }
    if (!proceed) errno = EINVAL;
    return proceed;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t length) {
    static const auto realWrite = real<ssize_t (*)(int, const void*, size_t)>("write");
    if (fd > STDERR_FILENO && !env("HARLUNE_SHIM_AT").empty() && !steer("write", pathOfDescriptor(fd))) return -1;
    static bool held = false;
    if (fd > STDERR_FILENO && !held && env("HARLUNE_SHIM_HOLD") == "write" && isTemporary(pathOfDescriptor(fd))) {
        held = true;
        ::pause();
    }
    return realWrite(fd, buffer, length);
}

extern "C" int fchmod(int fd, mode_t mode) {
    static const auto realFchmod = real<int (*)(int, mode_t)>("fchmod");
    if (!steer("fchmod", pathOfDescriptor(fd))) return -1;
    return realFchmod(fd, mode);
}

extern "C" int fsync(int fd) {
    static const auto realFsync = real<int (*)(int)>("fsync");
    const std::string path = pathOfDescriptor(fd);
    trace("fsync " + kindOf(path));
    if (!steer("fsync", path)) return -1;
    return realFsync(fd);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    static const auto realRenameat2 = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    trace("renameat2 " + kindOf(from) + " " + kindOf(to));
    if (!steer("renameat2", from)) return -1;
    return realRenameat2(fromFolder, from, toFolder, to, flags);
}

extern "C" int rename(const char* from, const char* to) {
    static const auto realRename = real<int (*)(const char*, const char*)>("rename");
    trace("rename " + kindOf(from) + " " + kindOf(to));
    if (!steer("rename", from)) return -1;
    return realRename(from, to);
}

extern "C" int link(const char* from, const char* to) {
    static const auto realLink = real<int (*)(const char*, const char*)>("link");
    trace("link " + kindOf(from) + " " + kindOf(to));
    if (!steer("link", from)) return -1;
    return realLink(from, to);
}

extern "C" int ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout, const sigset_t* mask) {
    static const auto realPpoll =
        real<int (*)(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*)>("ppoll");
    if (env("HARLUNE_SHIM_AT") == "ppoll" && !steer("ppoll", "", true)) return -1;
    static bool heldBack = false;
    if (env("HARLUNE_SHIM_AT") == "ppoll" && !heldBack) {
        heldBack = true;
        return realPpoll(fds, count, nullptr, nullptr);
    }
    return realPpoll(fds, count, timeout, mask);
}
