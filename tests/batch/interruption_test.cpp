// A batch stopped by a signal while a worker is writing leaves no temporary
// file and no half-written cell; what it had finished stays, and a rerun with
// --skip-existing finishes the rest.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "batch_helpers.h"
#include "cell_builder.h"
#include "dted/header_store.h"
#include "files/safe_writer.h"

extern char** environ;

namespace {

using namespace testing_support;

constexpr int kCells = 8;

bool isTemporaryName(const std::string& name) {
    return name[0] == '.' && name.find(files::kTemporaryMarker) != std::string::npos;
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
    std::vector<std::string> arguments{program, "-j", "2", "-o", outputFolder, inputFolder + "/."};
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

// Starts a batch of kCells cells from `cells` into `out` and stops it by
// `signal` while a worker is writing; gives the batch's wait status.
int stoppedBatch(const TempDir& cells, const TempDir& out, int signal, bool wholeGroup) {
    const pid_t batch = startBatch(cells.path(), out.path());
    EXPECT_GT(batch, 0);
    const bool caughtWriting = waitForTemporaryFile(out);
    ::kill(wholeGroup ? -batch : batch, signal);
    int status = 0;
    ::waitpid(batch, &status, 0);
    EXPECT_TRUE(caughtWriting);
    return status;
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

    const int status = stoppedBatch(cells, out, c.signal, c.wholeGroup);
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
                         ::testing::Values(StopCase{SIGINT, true}, StopCase{SIGTERM, false}, StopCase{SIGINT, false}));

TEST(InterruptedBatch, IsFinishedBySkipExistingWithTheCellsDoneBeforeLeftAlone) {
    TempDir cells;
    TempDir out;
    for (int i = 0; i < kCells; ++i) writeSyntheticCell(cells / ("n4" + std::to_string(i) + ".dt1"), {});
    const Bytes complete = convertedAlone(cells / "n40.dt1");
    stoppedBatch(cells, out, SIGTERM, false);
    const std::size_t finished = out.entries().size();
    ASSERT_LT(finished, static_cast<std::size_t>(kCells));

    const auto rerun = runConverter("--skip-existing -o " + quoted(out.path()) + " " + quoted(cells / "."));
    EXPECT_EQ(rerun.exitCode, 0) << rerun.output;
    EXPECT_EQ(rerun.output,
              std::to_string(kCells - finished) + " converted, " + std::to_string(finished) + " skipped, 0 failed\n");
    const auto left = out.entries();
    EXPECT_EQ(left.size(), static_cast<std::size_t>(kCells));
    for (const auto& name : left) EXPECT_TRUE(readFile(out / name) == complete) << name;
}

}  // namespace
