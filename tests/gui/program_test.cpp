// The program itself, started as a user starts it on the test's display:
// its one window comes up with no other box beside it, and Ctrl+Q ends it;
// --help and --version answer on stdout with no display at all.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "app/start_arguments.h"
#include "test_files.h"

extern char** environ;

namespace {

using testing_support::runCommand;

// The timeout bounds commands that wait, such as `search --sync`, which blocks until a window
// matches. When it runs out the exit status is not 0, so the failure is reported here and the
// caller goes on with whatever was printed.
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
    // With WNOHANG, waitpid answers 0 for as long as the child runs, so the loop polls every 20
    // ms. The call that finds it ended also reaps it; after an empty answer the child is still the
    // caller's to end and reap.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A process ended by a signal gives -1, which lies outside the 0 to 255 of real exit statuses,
    // so a crash cannot pass for a normal exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, StartsWithItsWindowAloneAndCtrlQEndsIt) {
    char program[] = HARLUNE_PROGRAM;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno. The test stops here on
    // failure, since the window is looked up by pid.
    ASSERT_EQ(::posix_spawn(&pid, program, nullptr, nullptr, argv, environ), 0);

    const std::string window = xdotool("search --sync --onlyvisible --pid " + std::to_string(pid));
    // The search prints one id per line, so the first newline has to be the last character: "12\n"
    // has it at index 2 of 3 characters and passes, "12\n34\n" has it at index 2 of 6 and fails.
    EXPECT_EQ(window.find('\n'), window.size() - 1) << "one window only: " << window;
    const std::string id = window.substr(0, window.find('\n'));
    EXPECT_EQ(xdotool("getwindowname " + id), "Harlune\n");
    xdotool("windowfocus --sync " + id);
    // Typed through the display server like real keys; a key chained to the
    // window above would be a synthetic event, which GTK ignores.
    xdotool("key ctrl+q");

    const auto status = exitStatusWithin(pid, std::chrono::seconds(10));
    // A program that outlived the limit is killed and reaped so that it does not stay on the
    // display. `status` remains empty, which compares unequal to 0 below.
    if (!status) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(status, 0);
}

struct AnswerCase {
    const char* arguments;
    int exitCode;
    const char* stdoutStart;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.arguments; }

class Answer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Answer, ComesOnStdoutWithoutADisplay) {
    const AnswerCase& c = GetParam();
    const auto result = runCommand("(env -u DISPLAY " HARLUNE_PROGRAM " " + std::string(c.arguments) + " 2>/dev/null)");
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.output.substr(0, std::string(c.stdoutStart).size()), c.stdoutStart);
    // A prefix of length 0 matches whatever was printed, so the cases with an empty start are held
    // to no output at all.
    if (c.stdoutStart[0] == '\0') {
        EXPECT_EQ(result.output, "") << "a usage error goes to stderr";
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, Answer,
                         ::testing::Values(AnswerCase{"--version", 0, "harlune 1.1.0\n"},
                                           AnswerCase{"--help", 0, "Usage: harlune [CELL]\n"},
                                           AnswerCase{"n45.dt1 --help", 0, "Usage: harlune [CELL]\n"},
                                           AnswerCase{"--bogus", 2, ""}, AnswerCase{"n45.dt1 n46.dt1", 2, ""}));

struct StartCase {
    std::vector<const char*> arguments;
    StartForm form;
    const char* cell;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    for (const char* argument : c.arguments) *os << argument << ' ';
}

class StartArguments : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartArguments, AskForTheWindowWithTheCellOrAnAnswer) {
    std::vector<const char*> argv = {"harlune"};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const StartRequest request = parseStartArguments(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(request.form, GetParam().form);
    EXPECT_EQ(request.cell, GetParam().cell);
    // Checked both ways: a usage error must carry a message, and the other forms must carry none.
    EXPECT_EQ(request.error.empty(), GetParam().form != StartForm::UsageError) << request.error;
}

// After `--` a leading dash belongs to the cell name, so "-n45.dt1" is a cell while "-x" alone is
// a usage error. Two names are refused together, and neither is kept as the cell.
INSTANTIATE_TEST_SUITE_P(Forms, StartArguments,
                         ::testing::Values(StartCase{{}, StartForm::Window, ""},
                                           StartCase{{"n45.dt1"}, StartForm::Window, "n45.dt1"},
                                           StartCase{{"--", "-n45.dt1"}, StartForm::Window, "-n45.dt1"},
                                           StartCase{{"--version"}, StartForm::Version, ""},
                                           StartCase{{"-x"}, StartForm::UsageError, ""},
                                           StartCase{{"a.dt1", "b.dt1"}, StartForm::UsageError, ""}));

}  // namespace
