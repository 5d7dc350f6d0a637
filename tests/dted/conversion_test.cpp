// Conversions between Levels 0, 1 and 2: the interpolation rule, voids,
// every pair against the plain model, the header patch, round trips, and
// the cells that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "cell_builder.h"
#include "dted/byte_order.h"
#include "dted/dted_levels.h"
#include "dted/header_store.h"
#include "dted/interpolation.h"
#include "dted/level_conversion.h"
#include "level_model.h"

namespace {

using namespace testing_support;
constexpr short kVoid = dted::kVoidElevation;

// One pair of ends and the values expected between them. There are factor - 1 of these, since the
// ends themselves are not listed.
struct RuleCase {
    int factor;
    short a, b;
    std::vector<short> between;  // i = 1 .. factor-1
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.a << " to " << c.b << " by " << c.factor; }

// Collects the values between the two ends one position at a time, calling the row function with a
// row length of one.
std::vector<short> interpolated(const RuleCase& c) {
    std::vector<short> values;
    for (int i = 1; i < c.factor; ++i) {
        short out = 0;
        // The factor is a template argument, so the run-time value has to be matched to an
        // instantiation by hand. A case with a factor other than 3 or 10 would get zeros unless a
        // line is added here.
        if (c.factor == 3) dted::interpolateRow<3>(&c.a, &c.b, i, &out, 1);
        if (c.factor == 10) dted::interpolateRow<10>(&c.a, &c.b, i, &out, 1);
        values.push_back(out);
    }
    return values;
}

class InterpolationRule : public ::testing::TestWithParam<RuleCase> {};

// A valid end next to a void is not blended but repeated over the posts nearer to it. At a factor
// of 3, 100 and void give 100, void.
TEST_P(InterpolationRule, TruncatesTowardZeroFromAAndKeepsVoidsToTheirOwnSide) {
    EXPECT_EQ(interpolated(GetParam()), GetParam().between);
}

// At a factor of 10, position 5 is equally far from both ends and goes to the void, whichever side
// that is on: 7 to void keeps 7 for positions 1 to 4, and void to -7 starts -7 at position 6.
// Without voids, 0 to 95 at position 3 is 285/10, cut to 28, and the negative case mirrors it.
INSTANTIATE_TEST_SUITE_P(
    Pairs, InterpolationRule,
    ::testing::Values(RuleCase{3, 100, 200, {133, 166}}, RuleCase{3, 200, 100, {167, 134}}, RuleCase{3, -1, 1, {-1, 0}},
                      RuleCase{3, 1, -1, {1, 0}}, RuleCase{3, 0, -2, {0, -1}}, RuleCase{3, 0, 1, {0, 0}},
                      RuleCase{3, 0, 2, {0, 1}}, RuleCase{3, 5, 5, {5, 5}}, RuleCase{3, 32767, -32768, {10922, -10923}},
                      RuleCase{3, kVoid, 100, {kVoid, 100}}, RuleCase{3, 100, kVoid, {100, kVoid}},
                      RuleCase{3, kVoid, kVoid, {kVoid, kVoid}},
                      RuleCase{10, 0, 95, {9, 19, 28, 38, 47, 57, 66, 76, 85}},
                      RuleCase{10, 0, -95, {-9, -19, -28, -38, -47, -57, -66, -76, -85}},
                      RuleCase{10, 7, kVoid, {7, 7, 7, 7, kVoid, kVoid, kVoid, kVoid, kVoid}},
                      RuleCase{10, kVoid, -7, {kVoid, kVoid, kVoid, kVoid, kVoid, -7, -7, -7, -7}}));

// Posts 0..3 of Level 2 records 0..3 from a two-line Level 1 cell whose
// first two posts are given.
using Block = std::vector<std::vector<short>>;
Block convertTwoLines(std::vector<short> west, std::vector<short> east) {
    // Loading comes first because streamedCell is given only the two levels and works on the cell
    // loaded last.
    loadLevel1Cell({west, east});
    const Bytes cell = streamedCell(1, 2);
    Block block(4);
    for (int r = 0; r < 4; ++r) {
        // Records 0 and 3 are the given lines, and posts 0 and 3 the given posts, so the block
        // shows one full interpolated square with its corners.
        for (int p = 0; p < 4; ++p) block[r].push_back(postOf(cell, r, p));
    }
    return block;
}

TEST(Conversion, AcrossTheLinesFromTheValuesAlongTheLines) {
    EXPECT_EQ(convertTwoLines({0, 30}, {60, 90}),
              (Block{{0, 10, 20, 30}, {20, 30, 40, 50}, {40, 50, 60, 70}, {60, 70, 80, 90}}));
    // This block depends on the order of the two passes. Record 2, post 1 runs from 133 to 167,
    // giving 133 + 68/3 = 155; going across the lines first it would run from 166 to 134 and give
    // 156.
    EXPECT_EQ(convertTwoLines({100, 200}, {200, 100}),
              (Block{{100, 133, 166, 200}, {133, 144, 156, 167}, {166, 155, 145, 134}, {200, 167, 134, 100}}));
}

// Voids are resolved along each line first and then across. The west line becomes void, void, 30,
// 30, so post 2 of record 1 has two valid ends, 30 and 80, and gives 30 + 50/3 = 46. Post 1 has a
// void end, so record 1 stays void there and record 2 takes 70 from the east.
TEST(Conversion, AVoidCoversOnlyThePostsNearestToIt) {
    EXPECT_EQ(convertTwoLines({kVoid, 30}, {60, 90}),
              (Block{{kVoid, kVoid, 30, 30}, {kVoid, kVoid, 46, 50}, {60, 70, 63, 70}, {60, 70, 80, 90}}));
    // The east line becomes -70, -70, void, void. Post 1 then runs from -20 to -70 and gives -36
    // and -53, while posts 2 and 3 keep the western value in record 1 and are void in record 2.
    EXPECT_EQ(convertTwoLines({-10, -40}, {-70, kVoid}),
              (Block{{-10, -20, -30, -40}, {-30, -36, -30, -40}, {-50, -53, kVoid, kVoid}, {-70, -70, kVoid, kVoid}}));
}

// One void post inside a cell of another level becomes a square of the
// posts nearest to it: 3 x 3 at a factor of 3; 11 x 11 at 10, the posts
// halfway to its neighbours included.
TEST(Conversion, OneVoidPostKeepsItsOwnFootprint) {
    // A void covers offsets -1 to 1 at a factor of 3 and -5 to 5 at 10, in both directions, so the
    // counts are 3 * 3 = 9 and 11 * 11 = 121.
    const struct { int from, to, lines, footprint; } cases[] = {{1, 2, 5, 9}, {0, 1, 5, 121}};
    for (const auto& c : cases) {
        Bytes cell = levelCellBytes(c.from, c.lines);
        for (int r = 0; r < c.lines; ++r) {
            // A constant height everywhere else means that each void counted later comes from the
            // one set below.
            for (int p = 0; p < dted::kPointsPerLine[c.from]; ++p) setPost(cell, r, p, 10);
        }
        setPost(cell, 2, 60, kVoid);
        loadCellBytes(cell);
        const Bytes out = streamedCell(c.from, c.to);
        const int f = dted::levelFactor(c.from, c.to);
        int voids = 0;
        // The output has f steps for each gap between lines plus the closing line: 13 lines at a
        // factor of 3 and 41 at 10.
        for (int r = 0; r < f * (c.lines - 1) + 1; ++r) {
            // The comparison adds 1 for a void and 0 for any other post.
            for (int p = 0; p < dted::kPointsPerLine[c.to]; ++p) voids += postOf(out, r, p) == kVoid;
        }
        EXPECT_EQ(voids, c.footprint) << c.from << " to " << c.to;
        EXPECT_EQ(postOf(out, 2 * f, 60 * f), kVoid);
    }
}

struct PairCase {
    int from, to, lines;
    // Indexes of source lines, counted from 0.
    std::vector<int> damagedRecords;
    // The default, byte 20, is the high byte of post 6: eight head bytes and then two for each
    // post. Cases that aim at the latitude count give its offset instead.
    std::size_t spoiledByte = 20;  // within each damaged record: a post's, or the latitude count's
};

void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.from << " to " << c.to << ", " << c.lines << " lines, " << c.damagedRecords.size() << " damaged";
}

class EveryPair : public ::testing::TestWithParam<PairCase> {};

// Synthetic terrain with a void patch, heights below sea level and, in some
// cases, damaged records, which must come out marked.
TEST_P(EveryPair, MatchesThePlainModelByteForByte) {
    const PairCase& c = GetParam();
    Bytes cell = levelCellBytes(c.from, c.lines);
    std::vector<bool> damaged(c.lines, false);
    for (int r : c.damagedRecords) {
        // Flipping one bit changes the byte sum by 4 while the stored checksum stays as it was, so
        // the record no longer agrees with it.
        cell[dted::kHeaderLength + r * dted::recordLength(dted::kPointsPerLine[c.from]) + c.spoiledByte] ^= 0x04;
        damaged[r] = true;
    }
    loadCellBytes(cell);
    // The stream is tested only for a cell that the check accepts; ASSERT stops here if it does
    // not.
    ASSERT_TRUE(dted::checkLevelChange(c.from, c.to, "cell").ok);
    const Bytes out = streamedCell(c.from, c.to, damaged);
    // streamedCell is told which records are damaged, whereas the model gets only the cell's
    // bytes. EXPECT_TRUE on the comparison keeps a mismatch from printing two whole cells.
    EXPECT_TRUE(out == model::convertedCell(cell, c.from, c.to));
    // The length worked out in advance from levels, lines and record length must equal what was
    // really streamed.
    EXPECT_EQ(out.size(),
              dted::streamedLength(c.from, c.to, c.lines, dted::recordLength(dted::kPointsPerLine[c.from])));
}

INSTANTIATE_TEST_SUITE_P(Pairs, EveryPair,
                         ::testing::Values(PairCase{1, 2, 7, {}}, PairCase{1, 2, 5, {0, 3}}, PairCase{0, 1, 4, {}},
                                           PairCase{0, 2, 3, {1}}, PairCase{2, 1, 7, {3}}, PairCase{2, 0, 31, {}},
                                           PairCase{1, 0, 21, {10, 11}}, PairCase{1, 2, 201, {}},
                                           PairCase{0, 1, 121, {}}, PairCase{1, 2, 5, {2}, dted::kLatCountOffset + 1},
                                           PairCase{2, 0, 31, {0, 30}, dted::kLatCountOffset},
                                           PairCase{0, 1, 4, {3}, dted::kLatCountOffset + 1}));

TEST(Conversion, EqualLevelsStreamTheCellAsItStands) {
    const Bytes cell = levelCellBytes(2, 40);  // larger than one buffer of the stream
    loadCellBytes(cell);
    EXPECT_TRUE(streamedCell(2, 2) == cell);
    EXPECT_EQ(cell.size(), dted::streamedLength(2, 2, 40, dted::kLevel2RecordLength));
}

// The sink's own message must come back unchanged, and no further data may be offered after the
// failure.
TEST(Conversion, ASinkFailureStopsTheStream) {
    // 201 lines become 601 records, so plenty of output is still due when the first call fails.
    loadCellBytes(levelCellBytes(1, 201));
    dted::RecordSource records(cDATASET, 201, dted::kLevel1RecordLength);
    // Captured by reference so that the count survives the call, which may hold its own copy of
    // the lambda.
    int calls = 0;
    const auto result = dted::streamCell(1, 2, {}, records, [&calls](const unsigned char*, std::size_t) {
        ++calls;
        return files::Result::failure("File could not be written", "out.dt2: No space left on device");
    });
    EXPECT_EQ(result.text(), "File could not be written\nout.dt2: No space left on device");
    EXPECT_EQ(calls, 1);
}

// The longitude interval is given before and after; for latitude only the result is listed,
// because it depends on the target level alone in these cases.
struct HeaderCase {
    int from, to, lines;
    const char* lonInterval;  // before and after
    const char* newLonInterval;
    const char* newLatInterval;
    const char* newLines;
    const char* newPoints;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.from << " to " << c.to << ", " << c.lines << " lines"; }

class HeaderPatch : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderPatch, CountsIntervalsAndLevelOnly) {
    const HeaderCase& c = GetParam();
    Bytes cell = levelCellBytes(c.from, c.lines);
    // The case's interval is written into both headers before loading, so the result does not rest
    // on what the builder chose for this number of lines.
    std::memcpy(cell.data() + dted::field::cUHLLONINTERVAL.offset, c.lonInterval, 4);
    std::memcpy(cell.data() + dted::field::cDSILONINTERVAL.offset, c.lonInterval, 4);
    loadCellBytes(cell);
    ASSERT_TRUE(dted::checkLevelChange(c.from, c.to, "cell").ok);
    const Bytes out = streamedCell(c.from, c.to);

    // Reads a fixed-width field straight from the streamed bytes, so the test sees the header as
    // it would stand in the output file.
    const auto at = [&out](dted::field::Span s) {
        return std::string(out.begin() + s.offset, out.begin() + s.offset + s.width);
    };
    EXPECT_EQ(at(dted::field::cUHLLONINTERVAL), c.newLonInterval);
    EXPECT_EQ(at(dted::field::cDSILONINTERVAL), c.newLonInterval);
    EXPECT_EQ(at(dted::field::cUHLLATINTERVAL), c.newLatInterval);
    EXPECT_EQ(at(dted::field::cDSILATINTERVAL), c.newLatInterval);
    EXPECT_EQ(at(dted::field::cUHLLONCOUNT), c.newLines);
    EXPECT_EQ(at(dted::field::cDSILONCOUNT), c.newLines);
    EXPECT_EQ(at(dted::field::cUHLLATCOUNT), c.newPoints);
    EXPECT_EQ(at(dted::field::cDSILATCOUNT), c.newPoints);
    EXPECT_EQ(at(dted::field::cDSIDTEDLEVEL), "DTED" + std::to_string(c.to));
    // std::stoul reads in base ten, so "0601" is 601. The header's own counts must account for the
    // whole output.
    EXPECT_EQ(out.size(), dted::kHeaderLength + std::stoul(c.newLines) * dted::recordLength(std::stoul(c.newPoints)));

    const std::string patched[] = {"cUHLLONINTERVAL", "cUHLLATINTERVAL", "cUHLLONCOUNT",
                                   "cUHLLATCOUNT",    "cDSIDTEDLEVEL",   "cDSILATINTERVAL",
                                   "cDSILONINTERVAL", "cDSILATCOUNT",    "cDSILONCOUNT"};
    // Each field outside the nine names above is compared with the bytes that went in.
    for (const auto& f : dted::kHeaderFields) {
        if (std::find(std::begin(patched), std::end(patched), f.name) != std::end(patched)) continue;
        EXPECT_EQ(std::string(out.begin() + f.offset, out.begin() + f.offset + f.width),
                  std::string(cell.begin() + f.offset, cell.begin() + f.offset + f.width))
            << f.name;
    }
}

// Going up divides the interval and multiplies the gaps, going down does the reverse. From 1 to 0,
// 0120 becomes 1200 and 301 lines become 300/10 + 1 = 31; from 0 to 2, 1800 becomes 0060 and 21
// lines become 20 * 30 + 1 = 601.
INSTANTIATE_TEST_SUITE_P(Zones, HeaderPatch,
                         ::testing::Values(HeaderCase{1, 2, 1201, "0030", "0010", "0010", "3601", "3601"},
                                           HeaderCase{1, 2, 601, "0060", "0020", "0010", "1801", "3601"},
                                           HeaderCase{1, 2, 201, "0180", "0060", "0010", "0601", "3601"},
                                           HeaderCase{2, 1, 1801, "0020", "0060", "0030", "0601", "1201"},
                                           HeaderCase{0, 1, 41, "0900", "0090", "0030", "0401", "1201"},
                                           HeaderCase{1, 0, 301, "0120", "1200", "0300", "0031", "0121"},
                                           HeaderCase{0, 2, 21, "1800", "0060", "0010", "0601", "3601"},
                                           HeaderCase{2, 0, 601, "0060", "1800", "0300", "0021", "0121"}));

struct RefusedCase {
    const char* name;
    int from, to;
    // Receives the whole cell by reference, so a case may change one field or replace the cell
    // altogether.
    std::function<void(Bytes&)> spoil;
    std::string message;
    std::string detail;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class Refused : public ::testing::TestWithParam<RefusedCase> {};

// Copies exactly the width of the field, so text must have at least that many characters.
void put(Bytes& cell, dted::field::Span f, const char* text) { std::memcpy(cell.data() + f.offset, text, f.width); }

// The message tells the kind of refusal, and the detail quotes the offending header text after the
// file name passed in.
TEST_P(Refused, SaysWhyAndNamesTheFile) {
    const RefusedCase& c = GetParam();
    Bytes cell = levelCellBytes(c.from, 7);
    c.spoil(cell);
    loadCellBytes(cell);
    const auto result = dted::checkLevelChange(c.from, c.to, "n45.dt1");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.detail, "n45.dt1: " + c.detail);
}

// Quoted fields keep their blanks, so "  7 " can be recognised as text that is not all digits. The
// interval 0400 is refused for thinning because 400 * 30 = 12000 needs five digits. The last case
// spoils nothing: its cell is valid, but 7 - 1 = 6 does not divide by 30.
INSTANTIATE_TEST_SUITE_P(
    Cells, Refused,
    ::testing::Values(
        RefusedCase{"Points1200", 1, 2, [](Bytes& b) { put(b, dted::field::cUHLLATCOUNT, "1200"); },
                    "Input file is not a Level 1 cell!", "\"0007\" longitude lines of \"1200\" points"},
        RefusedCase{"Level2CountsNamedLevel1", 1, 0, [](Bytes& b) { put(b, dted::field::cUHLLATCOUNT, "3601"); },
                    "Input file is not a Level 1 cell!", "\"0007\" longitude lines of \"3601\" points"},
        RefusedCase{"Level0CellNamedLevel1", 1, 2, [](Bytes& b) { b = levelCellBytes(0, 7); },
                    "Input file is not a Level 1 cell!",
                    "\"0007\" longitude lines of \"0121\" points; its header says DTED0: name it .dt0"},
        RefusedCase{"DesignatorNamesALevelTheCountsDoNotFit", 1, 2,
                    [](Bytes& b) {
                        // The counts are those of Level 0 while the designator says DTED2. The two
                        // disagree, so the detail omits the advice to rename the file that the
                        // case above expects.
                        b = levelCellBytes(0, 7);
                        put(b, dted::field::cDSIDTEDLEVEL, "DTED2");
                    },
                    "Input file is not a Level 1 cell!", "\"0007\" longitude lines of \"0121\" points"},
        RefusedCase{"OneLine", 0, 1, [](Bytes& b) { put(b, dted::field::cUHLLONCOUNT, "0001"); },
                    "Input file is not a Level 0 cell!", "\"0001\" longitude lines of \"0121\" points"},
        RefusedCase{"LinesPast3601", 2, 1, [](Bytes& b) { put(b, dted::field::cUHLLONCOUNT, "3602"); },
                    "Input file is not a Level 2 cell!", "\"3602\" longitude lines of \"3601\" points"},
        RefusedCase{"LinesNotDigits", 1, 2, [](Bytes& b) { put(b, dted::field::cUHLLONCOUNT, "  7 "); },
                    "Input file is not a Level 1 cell!", "\"  7 \" longitude lines of \"1201\" points"},
        RefusedCase{"IntervalNotByThree", 1, 2, [](Bytes& b) { put(b, dted::field::cUHLLONINTERVAL, "0031"); },
                    "Input file is not a Level 1 cell!", "longitude interval \"0031\" does not divide by 3"},
        RefusedCase{"IntervalNotByThirty", 0, 2, [](Bytes& b) { put(b, dted::field::cDSILATINTERVAL, "0310"); },
                    "Input file is not a Level 0 cell!", "DSI latitude interval \"0310\" does not divide by 30"},
        RefusedCase{"IntervalBlank", 2, 1, [](Bytes& b) { put(b, dted::field::cDSILONINTERVAL, "    "); },
                    "Input file is not a Level 2 cell!", "DSI longitude interval \"    \" is not a number"},
        RefusedCase{"IntervalTooLargeThinned", 2, 0, [](Bytes& b) { put(b, dted::field::cUHLLATINTERVAL, "0400"); },
                    "Input file is not a Level 2 cell!",
                    "latitude interval \"0400\" times 30 does not fit four digits"},
        RefusedCase{"LinesThatDoNotThin", 2, 0, [](Bytes&) {}, "Input file cannot become a Level 0 cell!",
                    "7 longitude lines; one less must divide by 30"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Up, then down again, gives back the cell byte for byte.
TEST(RoundTrip, UpAndDownAgainGivesBackTheCell) {
    // The line counts grow to 3 * 1200 + 1 = 3601, 10 * 120 + 1 = 1201 and 30 * 60 + 1 = 1801,
    // covering all three factors.
    const struct { int low, high, lines; } cases[] = {{1, 2, 1201}, {0, 1, 121}, {0, 2, 61}};
    for (const auto& c : cases) {
        const Bytes cell = levelCellBytes(c.low, c.lines);
        loadCellBytes(cell);
        // The argument is evaluated first, so the upward conversion has finished reading the
        // loaded cell before its result takes that cell's place.
        loadCellBytes(streamedCell(c.low, c.high));
        // Going up leaves the source posts on multiples of the factor, and going down must return
        // just those. Equality of the bytes also covers the restored header, record numbers and
        // checksums.
        EXPECT_TRUE(streamedCell(c.high, c.low) == cell) << c.low << " to " << c.high;
    }
}

}  // namespace

namespace {

// The quotients that the interpolation takes from a multiply and a shift are
// exact for every 16-bit value.
TEST(InterpolationRule, QuotientsAreExactForEverySixteenBitValue) {
    // The counter is wider than 16 bits because a 16-bit one would wrap from 65535 to 0 and the
    // loop would not end.
    for (unsigned x = 0; x <= 0xFFFF; ++x) {
        const auto v = static_cast<std::uint16_t>(x);
        ASSERT_EQ(dted::quotient<3>(v), x / 3) << x;
        ASSERT_EQ(dted::quotient<10>(v), x / 10) << x;
        ASSERT_EQ(dted::quotient<30>(v), x / 30) << x;
    }
}

}  // namespace
