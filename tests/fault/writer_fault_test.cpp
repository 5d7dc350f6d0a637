// The writer stopped or crossed at an exact step: a shim preloaded into
// harlune-convert acts on the writer's first call of a given kind on its
// temporary file (or only logs its flushes and renames), so every race here
// is lost the same way on every run, without a sleep.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "cell_builder.h"
#include "fault_scene.h"
#include "files/safe_writer.h"

namespace {

using namespace testing_support;

constexpr std::size_t kConvertedTwoLines = 3428 + 4 * 7214;
const std::string kAnotherProgramsFile = "another program's file\n";

std::string contentOf(const std::string& path) {
    const Bytes bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// A folder with a two-line Level 1 cell, n45.dt1.
struct Scene {
    Scene() { writeSyntheticCell(dir / "n45.dt1", dted::SyntheticCell{2, 1201, '1'}); }

    // The converter run with the shim, acting as `at` and `actions` say.
    fault::ChildResult run(std::vector<std::string> arguments, const std::string& output, const std::string& at = "",
                           const std::string& actions = "", fault::ChildConditions conditions = {},
                           const std::string& hold = "") const {
        arguments.insert(arguments.begin(), HARLUNE_CONVERT);
        conditions.environment = {std::string("LD_PRELOAD=") + HARLUNE_WRITER_SHIM, "HARLUNE_SHIM_OUTPUT=" + output,
                                  "HARLUNE_SHIM_TRACE=" + trace.path() + "/calls", "HARLUNE_SHIM_AT=" + at,
                                  "HARLUNE_SHIM_DO=" + actions, "HARLUNE_SHIM_HOLD=" + hold,
                                  // A sanitizer build wants its runtime loaded first; the shim is.
                                  fault::asanOptionsWith("verify_asan_link_order=0")};
        return fault::runChild(arguments, conditions);
    }

    std::string calls() const { return contentOf(trace / "calls"); }

    TempDir dir;
    TempDir trace;
};

struct StopCase {
    int signal;
    const char* at;  // the writer's step at which the signal comes
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << strsignal(c.signal) << " at " << c.at; }

class SingleFormStopped : public ::testing::TestWithParam<StopCase> {};

TEST_P(SingleFormStopped, RemovesItsTemporaryFileAndEndsByTheSignal) {
    const StopCase& c = GetParam();
    Scene scene;
    writeFile(scene.dir / "n45.dt2", {'o', 'l', 'd'});
    const auto before = fault::contentsOf(scene.dir.path());

    const auto run = scene.run({"--force", scene.dir / "n45.dt1", scene.dir / "n45.dt2"}, scene.dir / "n45.dt2", c.at,
                               "signal:" + std::to_string(c.signal));

    EXPECT_EQ(run.signal, c.signal) << run.output;
    EXPECT_EQ(fault::differences(before, fault::contentsOf(scene.dir.path())), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, SingleFormStopped,
                         ::testing::Values(StopCase{SIGINT, "write"}, StopCase{SIGTERM, "write"},
                                           StopCase{SIGHUP, "write"}, StopCase{SIGTERM, "fchmod"}));

// Another program takes the output's name while the cell is being written,
// or the file system refuses the no-replace or the exchanging rename.
struct PublishCase {
    const char* name;
    bool olderOutput;  // an output the run sees, and has leave to replace
    const char* at;
    const char* actions;
    const char* failure;  // the message, or nullptr when the cell is written
};

void PrintTo(const PublishCase& c, std::ostream* os) { *os << c.name; }

class PublishRace : public ::testing::TestWithParam<PublishCase> {};

TEST_P(PublishRace, NeverReplacesAFileItDidNotSeeAndLeavesNoTemporaryFile) {
    const PublishCase& c = GetParam();
    Scene scene;
    const std::string output = scene.dir / "n45.dt2";
    if (c.olderOutput) writeFile(output, {'o', 'l', 'd'});

    // --force gives leave to replace only what the existence test saw.
    const auto run = scene.run({"--force", scene.dir / "n45.dt1", output}, output, c.at, c.actions);

    if (c.failure) {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, fault::failureText(c.failure, output));
        EXPECT_EQ(contentOf(output), kAnotherProgramsFile);
    } else {
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(readFile(output).size(), kConvertedTwoLines);
    }
    EXPECT_EQ(scene.dir.entries(), (std::vector<std::string>{"n45.dt1", "n45.dt2"}));
}

const char* const kExists = "Output file exists; use --force to replace it";
const char* const kChanged = "Output file changed while it was being written; it is kept";

INSTANTIATE_TEST_SUITE_P(
    Outputs, PublishRace,
    ::testing::Values(PublishCase{"OutputAppearsWhileWriting", false, "write", "create", kExists},
                      PublishCase{"OutputAppearsJustBeforeTheRename", false, "fchmod", "create", kExists},
                      PublishCase{"NoReplaceRenameRefusedPublishesByLink", false, "renameat2", "einval", nullptr},
                      PublishCase{"NoReplaceRenameRefusedAndOutputAppears", false, "renameat2", "create+einval",
                                  kExists},
                      PublishCase{"SeenOutputMovedOverWhileWriting", true, "write", "move-over", kChanged},
                      PublishCase{"SeenOutputWrittenToWhileWriting", true, "write", "create", kChanged},
                      PublishCase{"SeenOutputMovedOverJustBeforeTheExchange", true, "renameat2", "move-over", kChanged},
                      PublishCase{"ExchangeRefusedReplacesByRename", true, "renameat2", "einval", nullptr}),
    [](const ::testing::TestParamInfo<PublishCase>& info) { return std::string(info.param.name); });

// Two batches with --skip-existing into one folder: an output the other
// writes while this one converts the same cell is a skip, not a failure.
TEST(SkipExisting, AnOutputThatAppearsWhileTheCellIsWrittenIsASkip) {
    Scene scene;
    TempDir out;
    const std::string output = out / "n45.dt2";

    const auto run = scene.run({"--skip-existing", "-o", out.path(), scene.dir / "n45.dt1"}, output, "write", "create");

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "0 converted, 1 skipped, 0 failed\n");
    EXPECT_EQ(contentOf(output), kAnotherProgramsFile);
    EXPECT_EQ(out.entries(), std::vector<std::string>{"n45.dt2"});
}

// The order of flushes and renames on the way to the disk.
struct SyncCase {
    const char* name;
    std::vector<std::string> options;
    bool batch;
    bool olderOutput;
    const char* calls;
};

void PrintTo(const SyncCase& c, std::ostream* os) { *os << c.name; }

class Durability : public ::testing::TestWithParam<SyncCase> {};

TEST_P(Durability, SyncFlushesTheFileBeforeItsRenameAndTheFolderAfter) {
    const SyncCase& c = GetParam();
    Scene scene;
    TempDir out;
    const std::string output = out / "n45.dt2";
    if (c.olderOutput) writeFile(output, {'o', 'l', 'd'});
    std::vector<std::string> arguments = c.options;
    if (c.batch) {
        for (const std::string& argument : {std::string("-o"), out.path(), scene.dir / "n45.dt1"}) {
            arguments.push_back(argument);
        }
    } else {
        arguments.push_back(scene.dir / "n45.dt1");
        arguments.push_back(output);
    }

    const auto run = scene.run(arguments, output);

    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(readFile(output).size(), kConvertedTwoLines);
    EXPECT_EQ(scene.calls(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Durability,
    ::testing::Values(
        SyncCase{"WithoutSyncNothingIsFlushed", {}, false, false, "renameat2 temporary output\n"},
        SyncCase{"NewOutput", {"--sync"}, false, false, "fsync temporary\nrenameat2 temporary output\nfsync folder\n"},
        SyncCase{"ReplacedOutput",
                 {"--sync", "--force"},
                 false,
                 true,
                 "fsync temporary\nrenameat2 temporary output\nfsync folder\n"},
        SyncCase{
            "Batch", {"--sync", "-q"}, true, false, "fsync temporary\nrenameat2 temporary output\nfsync folder\n"}),
    [](const ::testing::TestParamInfo<SyncCase>& info) { return std::string(info.param.name); });

// Nobody reads the converter's messages any more (a closed pipe, a reader
// that quit): the cell is still written and the exit status says so.
class ClosedOutput : public ::testing::TestWithParam<bool> {};

TEST_P(ClosedOutput, AWrittenCellIsStillASuccess) {
    const bool batch = GetParam();
    Scene scene;
    TempDir out;
    fault::ChildConditions closed;
    closed.outputClosed = true;
    const std::vector<std::string> arguments = batch ? std::vector<std::string>{"-o", out.path(), scene.dir / "n45.dt1"}
                                                     : std::vector<std::string>{scene.dir / "n45.dt1", out / "n45.dt2"};

    const auto run = scene.run(arguments, out / "n45.dt2", "", "", closed);

    EXPECT_EQ(run.exitCode, 0) << "ended by signal " << run.signal;
    EXPECT_EQ(readFile(out / "n45.dt2").size(), kConvertedTwoLines);
}

INSTANTIATE_TEST_SUITE_P(Forms, ClosedOutput, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "Batch" : "SingleCell");
});

TEST(CrashedWorker, OnlyItsOwnTemporaryFileIsRemoved) {
    Scene scene;
    TempDir out;
    const std::string output = out / "n45.dt2";
    // A run of another, living process writing the same output.
    const std::string othersFile = files::temporaryFilePrefix(output, ::getpid()) + "abcdef";
    writeFile(othersFile, {'w', 'i', 'p'});

    const auto run = scene.run({"-j", "1", "-o", out.path(), scene.dir / "n45.dt1"}, output, "write", "signal:9");

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("Worker process ended by signal: Killed"), std::string::npos) << run.output;
    EXPECT_EQ(out.entries(), std::vector<std::string>{othersFile.substr(othersFile.rfind('/') + 1)});
}

// Ctrl+C reaches the batch and its worker together; the batch may see the
// worker end before it takes the signal itself (here it always does). The
// worker's cell was stopped, not failed. The worker is held at its first
// write, so that it is still at work when the signal comes, however fast.
TEST(StoppedBatch, AWorkerEndedByTheSameStopIsNotDoneRatherThanFailed) {
    Scene scene;
    TempDir out;
    fault::ChildConditions job;
    job.ownProcessGroup = true;

    const auto run = scene.run({"-o", out.path(), scene.dir / "n45.dt1"}, out / "n45.dt2", "ppoll",
                               "group-signal:" + std::to_string(SIGINT), job, "write");

    EXPECT_EQ(run.signal, SIGINT);
    EXPECT_EQ(run.output, "0 converted, 0 failed, 1 not done: stopped by Interrupt\n");
    EXPECT_EQ(out.entries(), std::vector<std::string>{});
}

// With descriptors for only a few workers, the others wait their turn.
TEST(WorkerLimits, CellsWaitForRoomInsteadOfFailing) {
    constexpr int kCells = 24;
    Scene scene;
    TempDir out;
    for (int i = 0; i < kCells; ++i) {
        writeSyntheticCell(scene.dir / ("n" + std::to_string(10 + i) + ".dt1"), dted::SyntheticCell{2, 1201, '1'});
    }
    fault::ChildConditions fewDescriptors;
    fewDescriptors.openFileLimit = 8;

    const auto run = scene.run({"-j", "16", "-o", out.path(), scene.dir.path()}, "", "", "", fewDescriptors);

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, std::to_string(kCells + 1) + " converted, 0 failed\n");
}

}  // namespace
