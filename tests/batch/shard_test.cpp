// harlune-convert -o --shard K/N: the shards of a batch write, between
// them, exactly what one run writes, each output in one shard only.
#include <gtest/gtest.h>

#include <filesystem>

#include "batch_helpers.h"
#include "cell_builder.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Cells in folders, an archive of them, a cut cell that fails, and two
// inputs that meet at one output.
const char* const kZipFolder = R"(
import os, sys, zipfile
os.chdir(sys.argv[1])
with zipfile.ZipFile("tiles.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for root, _, names in os.walk("tiles"):
        for name in sorted(names): z.write(os.path.join(root, name))
)";

class ShardedBatch : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"tree/e010", "tree/e011", "tiles/e020", "tiles/e021", "a", "b"})
            fs::create_directories(dir / folder);
        // Six cells, n40 to n45, so that there are enough outputs to spread over several shards.
        for (int lat = 40; lat < 46; ++lat)
            writeSyntheticCell(dir / ("tree/e010/n" + std::to_string(lat) + ".dt1"), smallCell(lat));
        writeSyntheticCell(dir / "tree/e011/n45.dt1", smallCell(45));
        Bytes cut = syntheticCellBytes(smallCell(46));
        // This cell fails wherever it is taken, so the test can count how many shards took it.
        cut.resize(cut.size() - 100);
        writeFile(dir / "tree/e011/n46.dt1", cut);
        for (const char* cell : {"tiles/e020/n30.dt1", "tiles/e020/n31.dt1", "tiles/e021/n30.dt1"})
            writeSyntheticCell(dir / cell, smallCell(30));
        // Both files are named directly, so their folders are dropped and they meet at n50.dt2 in
        // OUTDIR.
        writeSyntheticCell(dir / "a/n50.dt1", smallCell(50));
        writeSyntheticCell(dir / "b/n50.dt1", smallCell(50));
        // Writes tiles.zip into dir with names that start at tiles/. If python3 fails, the
        // assertion ends SetUp and the test body does not run.
        const auto zipped = runCommand("python3 -c " + quoted(kZipFolder) + " " + quoted(dir.path()) + " 2>&1");
        ASSERT_EQ(zipped.exitCode, 0) << zipped.output;
    }

    // One argument list for the whole run and every shard, so they all divide the same work.
    std::string inputs() const {
        return quoted(dir / "tree") + " " + quoted(dir / "tiles.zip") + " " + quoted(dir / "a/n50.dt1") + " " +
               quoted(dir / "b/n50.dt1");
    }

    TempDir dir;
};

TEST_F(ShardedBatch, ShardsWriteBetweenThemWhatOneRunWrites) {
    TempDir whole;
    const auto one = runConverter("-q -o " + quoted(whole.path()) + " " + inputs());
    // Exit code 1 is expected here: the cut cell and the clash at n50.dt2 both fail.
    ASSERT_EQ(one.exitCode, 1) << one.output;
    const auto expected = filesUnder(whole.path());
    // Seven cells of the tree, three of the archive and one n50 make 11.
    ASSERT_EQ(expected.size(), 11u) << one.output;
    const std::string clash = "Another input is converted to the same output";
    // One shard must equal the whole run, and 13 shards are more than the 11 outputs, so at least
    // two of them write nothing.
    for (int shards : {1, 2, 3, 4, 13}) {
        SCOPED_TRACE(shards);
        std::map<std::string, Bytes> together;
        int clashes = 0;
        int cutCells = 0;
        for (int k = 0; k < shards; ++k) {
            // A fresh folder for each shard keeps one from meeting the outputs of another, so an
            // output written twice is caught by emplace below.
            TempDir out;
            const auto part = runConverter("-q --shard " + std::to_string(k) + "/" + std::to_string(shards) + " -o " +
                                           quoted(out.path()) + " " + inputs());
            // A shard ends with 0 or 1 depending on whether a failure falls to it; only 2 would
            // mean the arguments were refused.
            EXPECT_NE(part.exitCode, 2) << part.output;
            // Adds 0 or 1, so it counts the shards that report the clash, not how often each does.
            clashes += part.output.find(clash) != std::string::npos;
            // Only the cut cell has this name, so a match means that the shard reported its
            // failure.
            cutCells += part.output.find("n46.dt1") != std::string::npos;
            for (auto& [name, bytes] : filesUnder(out.path())) {
                EXPECT_TRUE(together.emplace(name, bytes).second) << name << " written by two shards";
            }
        }
        EXPECT_EQ(together, expected);
        EXPECT_EQ(clashes, 1) << "the clash fails in the shard of its output only";
        EXPECT_EQ(cutCells, 1);
    }
}

TEST_F(ShardedBatch, ShardOutOfRangeIsAUsageError) {
    // K counts from 0, so 2/2 is already past the end, and 0/0 leaves no shard to choose.
    for (const char* shard : {"2/2", "0/0", "1", "-1/2", "a/b"}) {
        const auto result =
            runConverter(std::string("--shard ") + shard + " -o " + quoted(dir / "out") + " " + inputs());
        EXPECT_EQ(result.exitCode, 2) << shard << ": " << result.output;
    }
    // The shard itself is valid here; it is refused because the form with one INPUT and one OUTPUT
    // has no batch to divide.
    const auto single = runConverter("--shard 0/2 " + quoted(dir / "a/n50.dt1") + " " + quoted(dir / "x.dt2"));
    EXPECT_EQ(single.exitCode, 2) << single.output;
}

}  // namespace
