// A disk that fills up while the cell is written: a file-size limit on the
// converter makes a write fail part way, as a full disk would, at a chosen
// byte of the output.
#include <gtest/gtest.h>

#include "cell_builder.h"
#include "fault_scene.h"

namespace {

using namespace testing_support;
using fault::ChildConditions;
using Cell = dted::SyntheticCell;

constexpr std::size_t kHeader = 3428;
constexpr std::size_t kLevel1ThreeLines = kHeader + 3 * 2414;
constexpr std::size_t kLevel2SevenLines = kHeader + 7 * 7214;  // converted from three Level 1 lines

struct DiskFullCase {
    const char* name;
    dted::SyntheticCell input;
    const char* inputName;
    const char* outputName;  // the same as inputName: the cell rewritten in place
    bool olderOutput;
    std::size_t room;  // bytes of the output that fit before the disk is full
};

void PrintTo(const DiskFullCase& c, std::ostream* os) { *os << c.name; }

class DiskFull : public ::testing::TestWithParam<DiskFullCase> {};

TEST_P(DiskFull, FailsWithTheReasonAndLeavesEveryFileAsItWas) {
    const DiskFullCase& c = GetParam();
    TempDir dir;
    const Bytes input = syntheticCellBytes(c.input);
    writeFile(dir / c.inputName, input);
    if (c.olderOutput) writeSyntheticCell(dir / c.outputName, Cell{4, 3601, '2'});
    const auto before = fault::contentsOf(dir.path());

    ChildConditions full;
    full.fileSizeLimit = c.room;
    const auto run = fault::convert(dir / c.inputName, dir / c.outputName, full);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, fault::failureText("File could not be written", dir / c.outputName, "File too large"));
    EXPECT_EQ(fault::differences(before, fault::contentsOf(dir.path())), "");
}

INSTANTIATE_TEST_SUITE_P(
    Writes, DiskFull,
    ::testing::Values(
        DiskFullCase{"ConversionWithNoRoomAtAll", Cell{3, 1201, '1'}, "n45.dt1", "n45.dt2", true, 0},
        DiskFullCase{"ConversionFullInsideTheHeader", Cell{3, 1201, '1'}, "n45.dt1", "n45.dt2", true, 1000},
        DiskFullCase{"ConversionShortOfTheLastByte", Cell{3, 1201, '1'}, "n45.dt1", "n45.dt2", false,
                     kLevel2SevenLines - 1},
        DiskFullCase{"CopyFullRightAfterTheHeader", Cell{3, 3601, '2'}, "n45.dt2", "copy.dt2", true, kHeader},
        DiskFullCase{"CellRewrittenInPlace", Cell{3, 1201, '1'}, "n45.dt1", "n45.dt1", false, kLevel1ThreeLines / 2}),
    [](const ::testing::TestParamInfo<DiskFullCase>& info) { return std::string(info.param.name); });

}  // namespace
