// Files that only look like cells, through the command line: lengths at the
// header and data-area boundaries and header counts no reader can trust.
// (The cases the core's file tests hold already are not repeated here.)
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "cell_builder.h"
#include "fault_scene.h"

namespace {

using namespace testing_support;

constexpr std::size_t kHeader = 3428;
constexpr std::size_t kCountsOffset = 47;  // UHL longitude lines, then points per line

Bytes threeLineCell(int points = 1201) {
    dted::SyntheticCell cell;
    cell.lonLines = 3;
    cell.latPoints = points;
    return syntheticCellBytes(cell);
}

Bytes cut(std::size_t length) {
    Bytes cell = threeLineCell();
    cell.resize(length);
    return cell;
}

Bytes withCounts(const char* counts) {
    Bytes cell = threeLineCell();
    std::memcpy(cell.data() + kCountsOffset, counts, 8);
    return cell;
}

struct HostileCase {
    const char* name;
    Bytes input;
    std::string message;
    std::string reason = {};  // after the path in the detail, where there is one
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileCell : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileCell, IsRefusedWithOneMessageAndNothingWritten) {
    const HostileCase& c = GetParam();
    TempDir dir;
    writeFile(dir / "n45.dt1", c.input);
    writeFile(dir / "n45.dt2", {'o', 'l', 'd'});
    const auto before = fault::contentsOf(dir.path());

    const auto run = fault::convert(dir / "n45.dt1", dir / "n45.dt2");

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, fault::failureText(c.message, dir / "n45.dt1" + c.reason));
    EXPECT_EQ(fault::differences(before, fault::contentsOf(dir.path())), "");
}

const std::string kTooShort = "Input file is too short!";
const std::string kNotACell = "Input file is not a DTED cell!";
const std::string kNotLevel1 = "Input file is not a Level 1 cell!";

INSTANTIATE_TEST_SUITE_P(Files, HostileCell,
                         ::testing::Values(HostileCase{"OneByteShortOfTheUhl", cut(79), kTooShort},
                                           HostileCase{"HeaderWithoutDataArea", cut(kHeader), kTooShort},
                                           HostileCase{"CountsClaimTheLargestCell", withCounts("36013601"), kTooShort},
                                           HostileCase{"LinesBlank", withCounts("    1201"), kNotACell},
                                           HostileCase{"LinesWithALetter", withCounts("000x1201"), kNotACell},
                                           HostileCase{"LinesSigned", withCounts("+0031201"), kNotACell},
                                           HostileCase{"Lines3602", withCounts("36021201"), kNotACell},
                                           HostileCase{"PointsZero", withCounts("00030000"), kNotACell},
                                           HostileCase{"PointsPaddedWithBlanks", withCounts("0003 120"), kNotACell},
                                           HostileCase{"Level1With1202Points", threeLineCell(1202), kNotLevel1,
                                                       ": \"0003\" longitude lines of \"1202\" points"}),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             return std::string(info.param.name);
                         });

// Nothing but the name makes a file a cell: a FIFO named like one, with no
// process writing to it, must not keep the converter waiting for data.
TEST(HostileCell, FifoNamedLikeACellIsRefusedWithoutWaiting) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "n45.dt1").c_str(), 0644), 0);
    writeFile(dir / "n45.dt2", {'o', 'l', 'd'});
    const auto before = fault::contentsOf(dir.path());

    fault::ChildConditions guarded;
    guarded.hangLimitSeconds = 60;
    const auto run = fault::convert(dir / "n45.dt1", dir / "n45.dt2", guarded);

    EXPECT_EQ(run.exitCode, 1) << "-1: ended by the hang limit";
    EXPECT_EQ(run.output, fault::failureText(kTooShort, dir / "n45.dt1"));
    EXPECT_EQ(fault::differences(before, fault::contentsOf(dir.path())), "");
}

// Bytes past the last record belong to no cell the counts describe: the
// header does not fit the file, and the cell is refused, not cut.
TEST(HostileCell, BytesPastTheDataAreaAreRefused) {
    TempDir dir;
    const Bytes exact = threeLineCell();
    Bytes longer = exact;
    longer.push_back(0xAA);
    writeFile(dir / "exact.dt1", exact);
    writeFile(dir / "longer.dt1", longer);

    const auto fromExact = fault::convert(dir / "exact.dt1", dir / "exact.dt2");
    const auto fromLonger = fault::convert(dir / "longer.dt1", dir / "longer.dt2");

    EXPECT_EQ(fromExact.exitCode, 0) << fromExact.output;
    EXPECT_EQ(fromLonger.exitCode, 1) << fromLonger.output;
    EXPECT_NE(fromLonger.output.find(": file-length: 7243 bytes of records where 3 lines of 1201 points take 7242"),
              std::string::npos)
        << fromLonger.output;
    EXPECT_EQ(readFile(dir / "exact.dt2").size(), kHeader + 7 * 7214u);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"exact.dt1", "exact.dt2", "longer.dt1"}));
}

}  // namespace
