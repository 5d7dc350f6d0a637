// The program itself, started as a user starts it on the test's display:
// its one window comes up with no other box beside it, and Ctrl+Q ends it.
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include <gtest/gtest.h>

#include "test_files.h"

extern char** environ;

namespace {

using testing_support::runCommand;

std::string xdotool(const std::string& arguments) {
    const auto result = runCommand("timeout 20 " XDOTOOL " " + arguments);
    EXPECT_EQ(result.exitCode, 0) << "xdotool " << arguments << ": " << result.output;
    return result.output;
}

// The exit status once the process has ended, or nothing if it is still
// running when the limit passes.
std::optional<int> exitStatusWithin(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, StartsWithItsWindowAloneAndCtrlQEndsIt) {
    char program[] = HARLUNE_PROGRAM;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program, nullptr, nullptr, argv, environ), 0);

    const std::string window = xdotool("search --sync --onlyvisible --pid " + std::to_string(pid));
    EXPECT_EQ(window.find('\n'), window.size() - 1) << "one window only: " << window;
    const std::string id = window.substr(0, window.find('\n'));
    EXPECT_EQ(xdotool("getwindowname " + id), "Harlune\n");
    xdotool("windowfocus --sync " + id);
    // Typed through the display server like real keys; a key chained to the
    // window above would be a synthetic event, which GTK ignores.
    xdotool("key ctrl+q");

    const auto status = exitStatusWithin(pid, std::chrono::seconds(10));
    if (!status) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(status, 0);
}

}  // namespace
