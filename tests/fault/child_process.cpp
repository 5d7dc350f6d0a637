/*
 * Forks, shapes the child's descriptors, signals, limits and environment, then executes the
 * program in its place. The parent reads one pipe carrying both output streams until it ends, and
 * only then reaps the child for its status and memory use. A setup step that is checked and fails,
 * or a failed exec, shows up as exit code 127.
 */
#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace fault {

namespace {

void limit(int resource, rlim_t most) {
    const rlimit limit{most, most};
    if (most != RLIM_INFINITY && ::setrlimit(resource, &limit) != 0) ::_exit(127);
}

// With the read end gone, a write raises SIGPIPE, or fails with EPIPE where that signal is
// ignored.
void closeOutput() {
    int unread[2];
    if (::pipe(unread) != 0) ::_exit(127);
    ::close(unread[0]);
    ::dup2(unread[1], STDOUT_FILENO);
    ::dup2(unread[1], STDERR_FILENO);
    ::close(unread[1]);
}

[[noreturn]] void becomeChild(const std::vector<std::string>& arguments, const ChildConditions& conditions,
                              int outputFd) {
    ::dup2(outputFd, STDOUT_FILENO);
    ::dup2(outputFd, STDERR_FILENO);
    ::close(outputFd);
    if (conditions.outputClosed) closeOutput();
    if (conditions.ownProcessGroup) ::setpgid(0, 0);
    // Ignored signals and the blocked mask survive exec, so both are reset here; SIGKILL and
    // SIGSTOP refuse the call harmlessly.
    for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    limit(RLIMIT_FSIZE, conditions.fileSizeLimit);
    limit(RLIMIT_NOFILE, conditions.openFileLimit);
    if (conditions.hangLimitSeconds > 0) ::alarm(conditions.hangLimitSeconds);
    // putenv keeps the pointer, not a copy; the strings belong to the caller's conditions and last
    // until exec.
    for (const std::string& variable : conditions.environment) ::putenv(const_cast<char*>(variable.c_str()));
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

}  // namespace

ChildResult runChild(const std::vector<std::string>& arguments, const ChildConditions& conditions) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(pipeFds[0]);
        becomeChild(arguments, conditions, pipeFds[1]);
    }
    ::close(pipeFds[1]);

    ChildResult result{-1, 0, {}, 0};
    char chunk[4096];
    ssize_t n = 0;
    // End of file comes once no process holds the write end, so the parent closed its own copy
    // first. Reading before waiting keeps a child with much output from blocking on a full pipe.
    while ((n = ::read(pipeFds[0], chunk, sizeof chunk)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        result.output.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);

    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // A child ended by SIGINT keeps exitCode -1 and gets signal 2.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.peakMemoryKb = usage.ru_maxrss;
    return result;
}

}  // namespace fault
