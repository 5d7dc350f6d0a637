// Real producers' cells through whole Convert runs: up and down again gives
// back the file byte for byte, and tape labels in front of a cell change
// nothing in what is made of it.
#include <gtest/gtest.h>

#include <string>

#include "cell_builder.h"
#include "dted/convert_command.h"
#include "dted/dted_layout.h"

namespace {

using namespace testing_support;

// Joins a file name to the folder in HARLUNE_REAL_CELLS. The cells there serve as inputs, and
// outputs go to a TempDir, so the originals stay as they are.
std::string realCell(const char* name) { return std::string(HARLUNE_REAL_CELLS) + "/" + name; }

// Answers no to an overwrite, so an output that already exists ends as Declined and fails the
// caller's status check.
dted::ConvertOutcome convert(const std::string& in, const std::string& out) {
    return dted::runConvertCommand(in, out, [](const std::string&) { return false; });
}

struct RoundTrip {
    const char* cell;
    const char* up;  // the finer level's name, then back to the cell's own level
    const char* back;
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.cell << " by " << c.up; }

class RealCellRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RealCellRoundTrip, GivesBackTheCellByteForByte) {
    TempDir dir;
    const RoundTrip& c = GetParam();
    // The finer cell keeps the original posts at their places and thinning picks those same posts
    // again, so the interpolated ones in between drop out on the way back.
    const auto up = convert(realCell(c.cell), dir / c.up);
    ASSERT_EQ(up.status, dted::ConvertStatus::Written) << up.result.text();
    const auto back = convert(dir / c.up, dir / c.back);
    ASSERT_EQ(back.status, dted::ConvertStatus::Written) << back.result.text();
    EXPECT_TRUE(readFile(dir / c.back) == readFile(realCell(c.cell)));
}

// The trips cover the factors 3, 10 and 30: 1200 steps along a line become 3600, 120 become 1200,
// and 120 become 3600.
INSTANTIATE_TEST_SUITE_P(Producers, RealCellRoundTrip,
                         ::testing::Values(RoundTrip{"n00_e006_3arc_v2.dt1", "n00.dt2", "n00.dt1"},
                                           RoundTrip{"w122_n37.dt0", "n37.dt1", "n37.dt0"},
                                           RoundTrip{"w122_n37.dt0", "n37.dt2", "n37.dt0"}));

TEST(LabelledCell, ConvertsAsTheCellWithoutItsLabels) {
    TempDir dir;
    const Bytes cell = readFile(realCell("w122_n37.dt0"));
    Bytes labelled;
    for (const char* tag : {"VOL", "HDR", "HDR"}) {
        // A label is a record of fixed length, blank but for the three-letter tag at its start.
        Bytes label(dted::kTapeLabelLength, ' ');
        std::copy(tag, tag + 3, label.begin());
        labelled.insert(labelled.end(), label.begin(), label.end());
    }
    labelled.insert(labelled.end(), cell.begin(), cell.end());
    writeFile(dir / "labelled.dt0", labelled);

    // Level 0 is the input's own level, so that pass is a copy, and even there the labels must be
    // gone from the output.
    for (const char* level : {"1", "2", "0"}) {
        const std::string plain = dir / (std::string("plain.dt") + level);
        const std::string fromLabelled = dir / (std::string("from-labelled.dt") + level);
        ASSERT_EQ(convert(realCell("w122_n37.dt0"), plain).status, dted::ConvertStatus::Written);
        ASSERT_EQ(convert(dir / "labelled.dt0", fromLabelled).status, dted::ConvertStatus::Written);
        EXPECT_TRUE(readFile(fromLabelled) == readFile(plain)) << "level " << level;
    }
}

}  // namespace
