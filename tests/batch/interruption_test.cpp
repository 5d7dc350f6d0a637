// A batch stopped by a signal while a worker is writing leaves no temporary
// file and no half-written cell; what it had finished stays.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "batch_helpers.h"
#include "cell_builder.h"
#include "dtedFunctions.h"

extern char** environ;

namespace {

using namespace testing_support;

constexpr int kCells = 8;

bool isTemporaryName(const std::string& name) {
    return name[0] == '.' && name.find(dted::kTemporaryMarker) != std::string::npos;
}

// The batch in a process group of its own, as a shell starts a job, with the
// stop signals at their defaults whatever the test runner left them at.
pid_t startBatch(const std::string& inputFolder, const std::string& outputFolder) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const std::string program = HARLUNE_CONVERT;
    std::vector<std::string> arguments{program, "-j", "2", "-o", outputFolder, inputFolder};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn(&pid, program.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

bool waitForTemporaryFile(const TempDir& folder) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < giveUp) {
        for (const auto& name : folder.entries()) {
            if (isTemporaryName(name)) return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

struct StopCase {
    int signal;
    bool wholeGroup;  // as Ctrl+C reaches every process of the job; else the batch alone, as kill does
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << strsignal(c.signal) << (c.wholeGroup ? " to the job" : " to the batch");
}

class Interruption : public ::testing::TestWithParam<StopCase> {};

TEST_P(Interruption, LeavesNoTemporaryFileAndOnlyCompleteCells) {
    const StopCase& c = GetParam();
    TempDir cells;
    TempDir out;
    for (int i = 0; i < kCells; ++i) writeSyntheticCell(cells / ("n4" + std::to_string(i) + ".dt1"), {});
    const Bytes complete = convertedAlone(cells / "n40.dt1");

    const pid_t batch = startBatch(cells.path(), out.path());
    ASSERT_GT(batch, 0);
    const bool caughtWriting = waitForTemporaryFile(out);
    ::kill(c.wholeGroup ? -batch : batch, c.signal);
    int status = 0;
    ::waitpid(batch, &status, 0);
    ASSERT_TRUE(caughtWriting);

    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "status " << status;
    const auto left = out.entries();
    EXPECT_LT(left.size(), static_cast<std::size_t>(kCells));
    for (const auto& name : left) {
        if (isTemporaryName(name)) {
            ADD_FAILURE() << "temporary file left: " << name;
        } else {
            EXPECT_TRUE(readFile(out / name) == complete) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Batch, Interruption,
                         ::testing::Values(StopCase{SIGINT, true}, StopCase{SIGTERM, false},
                                           StopCase{SIGINT, false}));

}  // namespace
