// A batch of a few hundred cells as a real collection holds them — good
// ones, cells cut short in transfer, files of garbage — converted by two
// workers: each good cell as a single conversion makes it, each bad one
// reported, no temporary file anywhere, and the memory of the batch the same
// for ten times the cells.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "cell_builder.h"
#include "dted/convert_command.h"
#include "fault_scene.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

constexpr int kFolders = 10;
constexpr int kCellsPerFolder = 30;
constexpr std::size_t kHeader = 3428;
// The batch keeps each cell's paths and outcome to list the failures at the
// end: a few hundred bytes a cell, under 2 KB with AddressSanitizer's padded
// blocks. Keeping a cell's own bytes (8 KB in and 28 KB out at the least)
// would go past the allowance.
constexpr long kBookkeepingPerCellKb = 4;

enum class Kind { Good, Truncated, Garbage };

struct MixedCell {
    std::string relative;  // e003/n07.dt1
    Kind kind;
};

std::string nameOf(int folder, int cell, char level) {
    char name[32];
    std::snprintf(name, sizeof name, "e%03d/n%02d.dt%c", folder, cell, level);
    return name;
}

Bytes goodCell(int index) {
    dted::SyntheticCell cell;
    cell.lonLines = 2 + index % 2;
    cell.originLatDegrees = index % 80;
    cell.voidPatch = index % 4 == 0;
    return syntheticCellBytes(cell);
}

// Every length from nothing to one byte short of the whole cell occurs.
Bytes truncatedCell(int index) {
    Bytes cell = goodCell(index);
    cell.resize(static_cast<std::size_t>(index) * 7919 % cell.size());
    return cell;
}

Bytes garbage(int index) {
    std::mt19937 random(static_cast<unsigned>(index));
    Bytes bytes(100 + static_cast<std::size_t>(index) * 131 % 9000);
    for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
    if (bytes.size() > 47) bytes[47] = 'x';  // never a digit where the counts start
    return bytes;
}

std::string expectedMessage(const MixedCell& cell, std::size_t size) {
    if (cell.kind == Kind::Garbage && size >= kHeader) return "Input file is not a DTED cell!";
    return "Input file is too short!";
}

bool hasTemporaryFile(const std::string& folder) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string().find(".harlune-") != std::string::npos) return true;
    }
    return false;
}

class MixedBatch : public ::testing::Test {
protected:
    void SetUp() override {
        for (int folder = 0; folder < kFolders; ++folder) {
            fs::create_directories(fs::path(tree / nameOf(folder, 0, '1')).parent_path());
            for (int n = 0; n < kCellsPerFolder; ++n) {
                const int index = folder * kCellsPerFolder + n;
                const MixedCell cell{nameOf(folder, n, '1'), static_cast<Kind>(index % 3)};
                const Bytes bytes = cell.kind == Kind::Good        ? goodCell(index)
                                    : cell.kind == Kind::Truncated ? truncatedCell(index)
                                                                   : garbage(index);
                writeFile(tree / cell.relative, bytes);
                cells.push_back(cell);
                sizes.push_back(bytes.size());
            }
        }
    }

    std::vector<fault::FolderContents> inputFolders() const {
        std::vector<fault::FolderContents> folders;
        for (int folder = 0; folder < kFolders; ++folder) {
            folders.push_back(fault::contentsOf(fs::path(tree / nameOf(folder, 0, '1')).parent_path()));
        }
        return folders;
    }

    fault::ChildResult batch(const std::string& input, const std::string& outputFolder,
                             const fault::ChildConditions& conditions = {}) const {
        return fault::runChild({HARLUNE_CONVERT, "-o", outputFolder, "-j", "2", "-q", input}, conditions);
    }

    TempDir tree;
    TempDir out;
    std::vector<MixedCell> cells;
    std::vector<std::size_t> sizes;
};

TEST_F(MixedBatch, ConvertsEveryGoodCellAsAloneAndReportsEveryBadOne) {
    const auto before = inputFolders();
    const auto run = batch(tree.path(), out.path());

    EXPECT_EQ(run.exitCode, 1);
    const int good = kFolders * kCellsPerFolder / 3;
    EXPECT_NE(run.output.find(std::to_string(good) + " converted, " + std::to_string(2 * good) + " failed\n"),
              std::string::npos)
        << run.output;
    TempDir alone;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string input = tree / cells[i].relative;
        const std::string output = out / (fs::path(tree.path()).filename().string() + "/" +
                                          cells[i].relative.substr(0, cells[i].relative.size() - 1) + "2");
        if (cells[i].kind == Kind::Good) {
            const std::string reference = alone / std::to_string(i) + ".dt2";
            ASSERT_EQ(dted::runConvertCommand(input, reference, [](const std::string&) { return false; }).status,
                      dted::ConvertStatus::Written);
            EXPECT_TRUE(readFile(output) == readFile(reference)) << cells[i].relative;
        } else {
            EXPECT_FALSE(fs::exists(output)) << cells[i].relative;
            EXPECT_NE(run.output.find(input + ": " + expectedMessage(cells[i], sizes[i]) + "\n"), std::string::npos)
                << cells[i].relative;
        }
    }
    EXPECT_FALSE(hasTemporaryFile(out.path()));
    EXPECT_FALSE(hasTemporaryFile(tree.path()));
    const auto after = inputFolders();
    for (int folder = 0; folder < kFolders; ++folder) {
        EXPECT_EQ(fault::differences(before[folder], after[folder]), "") << "inputs are only read";
    }
}

TEST_F(MixedBatch, MemoryStaysFlatAsTheBatchGrows) {
    // A sanitizer build holds freed blocks back from reuse for a while, to
    // catch use after free; that would count here as memory kept.
    fault::ChildConditions reuseFreedMemory;
    reuseFreedMemory.environment = {fault::asanOptionsWith("quarantine_size_mb=0:thread_local_quarantine_size_kb=0")};
    TempDir fewOut;
    const auto few = batch(tree / "e000", fewOut.path(), reuseFreedMemory);
    const auto all = batch(tree.path(), out.path(), reuseFreedMemory);
    ASSERT_EQ(few.exitCode, 1);
    ASSERT_EQ(all.exitCode, 1);
    const long extraCells = static_cast<long>(cells.size()) - kCellsPerFolder;
    EXPECT_LE(all.peakMemoryKb, few.peakMemoryKb + extraCells * kBookkeepingPerCellKb)
        << kCellsPerFolder << " cells: " << few.peakMemoryKb << " KB; " << cells.size()
        << " cells: " << all.peakMemoryKb << " KB";
}

}  // namespace
