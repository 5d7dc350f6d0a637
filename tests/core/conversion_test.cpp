// Level 1 to Level 2: the interpolation rule, record headers and checksums,
// the header patch, and the cells that are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "byte_order.h"
#include "cell_builder.h"
#include "convertLevel1_Level2.h"
#include "dtedFunctions.h"
#include "interpolation.h"

namespace {

using testing_support::level2Post;
using testing_support::loadLevel1Cell;
constexpr short kVoid = dted::kVoidElevation;

// Holds the two ends and the values expected at one third and two thirds of the way from a to b.
// For 100 to 200 these are 100 + 100/3 = 133 and 100 + 200/3 = 166.
struct RuleCase {
    short a, b, first, second;
};

// GoogleTest finds this overload by argument lookup and prints the pair when a case fails; without
// it the message would show the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.a << " to " << c.b; }

class InterpolationRule : public ::testing::TestWithParam<RuleCase> {};

// The step is cut toward zero before it is added to a, so direction matters: 200 to 100 gives 200
// - 33 = 167 and 200 - 66 = 134, not the 166 and 133 of the opposite direction. The final argument
// is the row length, so single shorts serve as rows of one.
TEST_P(InterpolationRule, TruncatesTowardZeroFromA) {
    const RuleCase c = GetParam();
    short first = 0;
    short second = 0;
    dted::interpolateThirds(&c.a, &c.b, &first, &second, 1);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
}

// The pair 32767 and -32768 differs by -65535, which does not fit a short, so the difference must
// be taken in a wider type: -65535/3 = -21845 gives 10922. In this rule a void at either end makes
// both values between void.
INSTANTIATE_TEST_SUITE_P(Pairs, InterpolationRule,
                         ::testing::Values(RuleCase{100, 200, 133, 166}, RuleCase{200, 100, 167, 134},
                                           RuleCase{-1, 1, -1, 0}, RuleCase{1, -1, 1, 0}, RuleCase{0, -2, 0, -1},
                                           RuleCase{0, 1, 0, 0}, RuleCase{0, 2, 0, 1}, RuleCase{5, 5, 5, 5},
                                           RuleCase{32767, -32768, 10922, -10923},
                                           RuleCase{kVoid, 100, kVoid, kVoid}, RuleCase{100, kVoid, kVoid, kVoid},
                                           RuleCase{kVoid, kVoid, kVoid, kVoid}));

// Posts 3k-3 .. 3k of Level 2 records 0..3, from a two-line cell whose posts
// k-1 and k (k = 1) are given.
std::vector<std::vector<short>> convertTwoLines(std::vector<short> west, std::vector<short> east) {
    loadLevel1Cell({west, east});
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    EXPECT_TRUE(convertLevel1_Level2());
    std::vector<std::vector<short>> block(4);
    // The west line becomes record 0 and the east line record 3, so the corners of the block are
    // the four given posts and the rest is interpolated.
    for (int r = 0; r < 4; ++r) {
        for (int p = 0; p < 4; ++p) block[r].push_back(level2Post(r, p));
    }
    return block;
}

// Rounding shows which direction is interpolated first. The first block divides evenly and would
// come out the same either way; the second would not.
TEST(Conversion, AcrossColumnsFromTheValuesAlongTheColumns) {
    using Block = std::vector<std::vector<short>>;
    EXPECT_EQ(convertTwoLines({0, 30}, {60, 90}),
              (Block{{0, 10, 20, 30}, {20, 30, 40, 50}, {40, 50, 60, 70}, {60, 70, 80, 90}}));
    // Record 1, post 2 settles the order. Along the lines first, the ends are 166 and 134, giving
    // 166 - 32/3 = 156. Across first, they would be 133 and 167, giving 133 + 68/3 = 155.
    EXPECT_EQ(convertTwoLines({100, 200}, {200, 100}),
              (Block{{100, 133, 166, 200}, {133, 144, 156, 167}, {166, 155, 145, 134}, {200, 167, 134, 100}}));
}

// A void reaches up to the next given post but does not replace it. In the first block, post 3 has
// valid ends in both lines, so it still runs 30, 50, 70, 90.
TEST(Conversion, VoidsStayVoidAndSpreadOnlyToTheirNeighbours) {
    using Block = std::vector<std::vector<short>>;
    EXPECT_EQ(convertTwoLines({kVoid, 30}, {60, 90}),
              (Block{{kVoid, kVoid, kVoid, 30}, {kVoid, kVoid, kVoid, 50}, {kVoid, kVoid, kVoid, 70}, {60, 70, 80, 90}}));
    // Here the void is in the east line, so record 3 is void from post 1 on. Those voids then
    // spread across records 1 and 2, while record 0 keeps its values.
    EXPECT_EQ(convertTwoLines({-10, -40}, {-70, kVoid}),
              (Block{{-10, -20, -30, -40}, {-30, kVoid, kVoid, kVoid}, {-50, kVoid, kVoid, kVoid}, {-70, kVoid, kVoid, kVoid}}));
}

// Three steps replace one in both directions, so post k of line d must reappear unchanged as post
// 3k of record 3d. ASSERT in the loop ends the test at the first mismatch instead of reporting
// thousands.
TEST(Conversion, EveryLevel1PostLiesOnItsLevel2Post) {
    dted::SyntheticCell cell;
    cell.lonLines = 7;
    dted::fillSyntheticCell(cell);
    ASSERT_TRUE(convertLevel1_Level2());
    for (int d = 0; d < cell.lonLines; ++d) {
        for (int k = 0; k < dted::kLevel1Points; ++k) {
            ASSERT_EQ(level2Post(3 * d, 3 * k), dted::syntheticElevation(cell, d, k)) << "line " << d << " post " << k;
        }
    }
}

// With equal ends every step is zero, so a negative height must not drift through rounding or
// through its sign coding.
TEST(Conversion, ConstantCellStaysConstant) {
    loadLevel1Cell({std::vector<short>(dted::kLevel1Points, -7), std::vector<short>(dted::kLevel1Points, -7),
                    std::vector<short>(dted::kLevel1Points, -7)});
    ASSERT_TRUE(convertLevel1_Level2());
    // Three lines have two gaps, which gives 3 * 2 + 1 = 7 records.
    for (int r = 0; r < 7; ++r) {
        for (int p = 0; p < dted::kLevel2Points; ++p) ASSERT_EQ(level2Post(r, p), -7) << r << "," << p;
    }
}

// The eight bytes before the elevations: the sentinel in byte 0, a 24-bit block count from byte 1,
// and 16-bit longitude and latitude counts from bytes 4 and 6.
struct RecordHead {
    unsigned sentinel, block, lon, lat;
};

// Steps by the Level 2 record length, so it is meaningful only after a conversion has replaced the
// data area.
RecordHead headOf(int r) {
    const unsigned char* record = cDATASET + static_cast<std::size_t>(r) * dted::kLevel2RecordLength;
    return {record[0], dted::readBigEndian24(record + 1), dted::readBigEndian16(record + 4),
            dted::readBigEndian16(record + 6)};
}

TEST(Conversion, EveryRecordIsNumberedAndCheckSummedByItself) {
    dted::SyntheticCell cell;  // a full zone-I cell
    dted::fillSyntheticCell(cell);
    // Byte 7 is the low byte of the latitude count. A value unlike that of the other records shows
    // which source record each output record takes it from.
    cDATASET[1 * dted::kLevel1RecordLength + 7] = 5;  // latitude count of Level 1 record 1
    ASSERT_TRUE(convertLevel1_Level2());
    // 3601 records of 7214 bytes each, where 7214 is 8 for the head, 2 * 3601 for the posts and 4
    // for the checksum.
    ASSERT_EQ(DATASETLENGTH, 25977614);
    // Records 3, 4 and 5 divide down to source record 1 and must carry its 5; their neighbours 2
    // and the last two records must carry 0. Block and longitude counts are numbered afresh, not
    // copied.
    for (int r : {0, 1, 2, 3, 4, 5, 3599, 3600}) {
        const RecordHead head = headOf(r);
        EXPECT_EQ(head.sentinel, 0xAAu) << r;
        EXPECT_EQ(head.block, static_cast<unsigned>(r));
        EXPECT_EQ(head.lon, static_cast<unsigned>(r));
        EXPECT_EQ(head.lat, r / 3 == 1 ? 5u : 0u) << "latitude count of Level 1 record " << r / 3;
    }
    for (int r = 0; r < 3601; ++r) {
        const unsigned char* record = cDATASET + static_cast<std::size_t>(r) * dted::kLevel2RecordLength;
        // The checksum covers everything before its own four bytes, 7210 bytes in all.
        const std::size_t checked = dted::kLevel2RecordLength - 4;
        ASSERT_EQ(dted::readBigEndian32(record + checked), dted::sumOfBytes(record, checked)) << "record " << r;
    }
}

// Takes exactly width characters, so the text needs no terminating zero.
std::string field(const char* store, std::size_t width) { return std::string(store, width); }

// Gives the Level 1 line count and interval, then what conversion makes of them. For 601 lines at
// 0060, the result is 3 * 600 + 1 = 1801 lines at 0020.
struct ZoneCase {
    int lines;
    const char* interval;
    const char* level2Interval;
    const char* level2Lines;
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.lines << " lines"; }

class HeaderPatch : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(HeaderPatch, CountsIntervalsAndLevelOnly) {
    const ZoneCase c = GetParam();
    dted::SyntheticCell cell;
    cell.lonLines = c.lines;
    dted::fillSyntheticCell(cell);
    // Checks the starting interval first, so that a wrong builder is not mistaken for a wrong
    // patch.
    ASSERT_EQ(field(cUHLLONINTERVAL, 4), c.interval);
    char before[dted::kHeaderLength];
    // Saves each field at its own header offset, for comparison with the unpatched fields after
    // the conversion.
    for (const auto& f : dted::kHeaderFields) std::memcpy(before + f.offset, f.store, f.width);

    ASSERT_TRUE(convertLevel1_Level2());
    EXPECT_EQ(field(cUHLLONINTERVAL, 4), c.level2Interval);
    EXPECT_EQ(field(cDSILONINTERVAL, 4), c.level2Interval);
    EXPECT_EQ(field(cUHLLATINTERVAL, 4), "0010");
    EXPECT_EQ(field(cDSILATINTERVAL, 4), "0010");
    EXPECT_EQ(field(cUHLLONCOUNT, 4), c.level2Lines);
    EXPECT_EQ(field(cDSILONCOUNT, 4), c.level2Lines);
    EXPECT_EQ(field(cUHLLATCOUNT, 4), "3601");
    EXPECT_EQ(field(cDSILATCOUNT, 4), "3601");
    EXPECT_EQ(field(cDSIDTEDLEVEL, 5), "DTED2");
    // std::stoi reads in base ten, so the leading zero of "0901" does no harm.
    EXPECT_EQ(DATASETLENGTH, std::stoi(c.level2Lines) * 7214);

    // Elements of type std::string make std::find compare the text of the names.
    const std::string patched[] = {"cUHLLONINTERVAL", "cUHLLATINTERVAL", "cUHLLONCOUNT", "cUHLLATCOUNT",
                                   "cDSIDTEDLEVEL",   "cDSILATINTERVAL", "cDSILONINTERVAL", "cDSILATCOUNT",
                                   "cDSILONCOUNT"};
    for (const auto& f : dted::kHeaderFields) {
        if (std::find(std::begin(patched), std::end(patched), f.name) != std::end(patched)) continue;
        EXPECT_EQ(field(f.store, f.width), std::string(before + f.offset, f.width)) << f.name;
    }
}

// A latitude names the southern edge of its cell, so a southern cell mirrors the northern one at
// -latitude - 1: -50 matches 49 with 1201 lines, and -51 matches 50 with 601.
TEST(SyntheticCell, HasTheLinesOfItsLatitudeZone) {
    const std::pair<int, int> zones[] = {{0, 1201},  {49, 1201}, {50, 601},  {69, 601},  {70, 401}, {75, 301},
                                         {80, 201},  {89, 201},  {-1, 1201}, {-50, 1201}, {-51, 601}, {-90, 201}};
    for (const auto& [latitude, lines] : zones) EXPECT_EQ(dted::level1LinesAt(latitude), lines) << latitude;
}

INSTANTIATE_TEST_SUITE_P(Zones, HeaderPatch,
                         ::testing::Values(ZoneCase{1201, "0030", "0010", "3601"}, ZoneCase{601, "0060", "0020", "1801"},
                                           ZoneCase{401, "0090", "0030", "1201"}, ZoneCase{301, "0120", "0040", "0901"},
                                           ZoneCase{201, "0180", "0060", "0601"}));

// The function pointer takes no arguments because each case edits the loaded cell through the
// global header fields.
struct RefusedCase {
    const char* name;
    void (*spoil)();
};

class NotLevel1 : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(NotLevel1, IsRefusedWithNothingChanged) {
    loadLevel1Cell({{1, 2}, {3, 4}, {5, 6}});
    GetParam().spoil();
    char before[dted::kHeaderLength];
    // The copies are taken after the spoiling, so the comparison shows what the refused conversion
    // did and not what the case changed.
    for (const auto& f : dted::kHeaderFields) std::memcpy(before + f.offset, f.store, f.width);
    const std::vector<unsigned char> area(cDATASET, cDATASET + 3 * dted::kLevel1RecordLength);
    const int length = DATASETLENGTH;

    EXPECT_FALSE(convertLevel1_Level2());
    for (const auto& f : dted::kHeaderFields) EXPECT_EQ(0, std::memcmp(before + f.offset, f.store, f.width)) << f.name;
    EXPECT_EQ(std::vector<unsigned char>(cDATASET, cDATASET + area.size()), area);
    EXPECT_EQ(DATASETLENGTH, length);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, NotLevel1,
    ::testing::Values(
        RefusedCase{"Points1200", [] { std::memcpy(cUHLLATCOUNT, "1200", 4); }},
        RefusedCase{"Points3601", [] { std::memcpy(cUHLLATCOUNT, "3601", 4); }},
        RefusedCase{"OneLine",
                    [] {
                        std::memcpy(cUHLLONCOUNT, "0001", 4);
                        // One record of 8 + 2 * 1201 + 4 bytes, so the length agrees with the
                        // count and only the number of lines is left to refuse.
                        DATASETLENGTH = 2414;
                    }},
        RefusedCase{"LinesPast1201", [] { std::memcpy(cUHLLONCOUNT, "1202", 4); }},
        RefusedCase{"LinesNotDigits", [] { std::memcpy(cUHLLONCOUNT, "  3 ", 4); }},
        RefusedCase{"UhlIntervalNotByThree", [] { std::memcpy(cUHLLONINTERVAL, "0031", 4); }},
        RefusedCase{"DsiIntervalBlank", [] { std::memcpy(cDSILATINTERVAL, "    ", 4); }},
        RefusedCase{"DataAreaOfAnotherSize", [] { DATASETLENGTH = 2 * 2414; }}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
