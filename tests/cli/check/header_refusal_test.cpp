// Headers that lie are refused by every program that reads a cell: the
// converter names the field, what it holds and what was wanted, writes
// nothing, and with --accept-damaged says what it took on trust;
// harlune-info and harlune-check do not call such a cell sound.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "cell_builder.h"
#include "dted/header_store.h"

namespace {

using namespace testing_support;
namespace field = dted::field;

// The converter's refusal opens with this line and goes on with the path and the detail, so the
// tests look for it at position 0 of the output.
const std::string kRefused = "harlune-convert: Input file's header does not fit its cell!\n";

// The undamaged cell that the tests here start from: 121 lines of 121 points. At 254 bytes a
// record, its records take 30734 bytes, the figure expected in the message of
// BytesPastTheLastRecord, which appends 254 more to reach 30988.
Bytes level0Cell() {
    dted::SyntheticCell cell;
    cell.level = '0';
    cell.lonLines = 121;
    cell.latPoints = dted::kPointsPerLine[0];
    return syntheticCellBytes(cell);
}

// Overwrites exactly f.width bytes in place, so the cell keeps its length and the text's
// terminating null is not copied. The text must be at least that wide, or the copy reads past its
// end; hence "0001" and four spaces rather than shorter forms.
void put(Bytes& cell, field::Span f, const char* text) { std::memcpy(cell.data() + f.offset, text, f.width); }

// The error stream is folded into the captured output, so a message is found whichever stream it
// went to. The shell sees the arguments as they stand, so paths must go through quoted() first.
CommandResult run(const char* program, const std::string& arguments) {
    return runCommand(std::string(program) + " " + arguments + " 2>&1");
}

struct LieCase {
    const char* name;
    std::function<void(Bytes&)> spoil;
    const char* output;  // n45.dt1 converts, n45.dt0 copies
    // Matched as a substring, so a case may give just the start of the detail, as OneLineCopied
    // does.
    std::string said;    // the refusal's detail after the path
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in a
// failure instead of the struct's raw bytes.
void PrintTo(const LieCase& c, std::ostream* os) { *os << c.name; }

// The parameterised cases run under Cells/HeaderLie, the plain tests further down under HeaderLie,
// so a filter of HeaderLie.* picks the plain ones alone.
class HeaderLie : public ::testing::TestWithParam<LieCase> {};

TEST_P(HeaderLie, IsRefusedNamingTheFieldAndNothingIsWritten) {
    const LieCase& c = GetParam();
    TempDir dir;
    Bytes cell = level0Cell();
    c.spoil(cell);
    writeFile(dir / "in.dt0", cell);

    const auto converted = run(HARLUNE_CONVERT, quoted(dir / "in.dt0") + " " + quoted(dir / c.output));
    const auto info = run(HARLUNE_INFO, quoted(dir / "in.dt0"));
    const auto checked = run(HARLUNE_CHECK, quoted(dir / "in.dt0"));

    EXPECT_EQ(converted.exitCode, 1);
    // The slash binds tighter than the plus, so the path with its colon and space is built before
    // it is joined to kRefused. Searching backwards from 0 can match at the very start or not at
    // all.
    EXPECT_EQ(converted.output.rfind(kRefused + dir / "in.dt0: ", 0), 0u) << converted.output;
    EXPECT_NE(converted.output.find(c.said), std::string::npos) << converted.output;
    // The listing must hold the input alone, which rules out a temporary file left behind as well
    // as an output.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.dt0"});
    EXPECT_EQ(info.exitCode, 1) << info.output;
    EXPECT_EQ(checked.exitCode, 1) << checked.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cells, HeaderLie,
    ::testing::Values(
        LieCase{"LinesLowered", [](Bytes& b) { put(b, field::cUHLLONCOUNT, "0120"); }, "out.dt1",
                "uhl-dsi-counts: UHL says 0120 longitude lines, DSI 0121, the file holds 121 (UHLLONCOUNT at offset "
                "47), wants the same counts in the UHL and the DSI"},
        LieCase{"OneLineCopied", [](Bytes& b) { put(b, field::cUHLLONCOUNT, "0001"); }, "out.dt0",
                "uhl-dsi-counts: UHL says 0001 longitude lines, DSI 0121, the file holds 121"},
        LieCase{"IntervalsZero",
                [](Bytes& b) {
                    // Both headers get the same value, so the refusal has to come from the zero
                    // itself and not from a difference between the UHL and the DSI.
                    put(b, field::cUHLLATINTERVAL, "0000");
                    put(b, field::cDSILATINTERVAL, "0000");
                },
                "out.dt1", "interval-zero: \"0000\" latitude interval (UHLLATINTERVAL at offset 24)"},
        LieCase{"IntervalOfAnotherZone",
                [](Bytes& b) {
                    put(b, field::cUHLLONINTERVAL, "0600");
                    put(b, field::cDSILONINTERVAL, "0600");
                },
                "out.dt1", "interval-level-zone: \"0600\" longitude interval where Level 0 in zone 1 has 0300"},
        LieCase{"IntervalWithASpace",
                [](Bytes& b) {
                    // A lenient number parser would skip the space and read 300, the same value as
                    // a correct 0300, so this case shows that each place must hold a digit.
                    put(b, field::cUHLLONINTERVAL, " 300");
                    put(b, field::cDSILONINTERVAL, " 300");
                },
                "out.dt0", "interval-digits: \" 300\" longitude interval (UHLLONINTERVAL at offset 20)"},
        LieCase{"IntervalNegative",
                [](Bytes& b) {
                    put(b, field::cUHLLONINTERVAL, "-300");
                    put(b, field::cDSILONINTERVAL, "-300");
                },
                "out.dt0", "interval-digits: \"-300\" longitude interval"},
        LieCase{"DsiIntervalBlank", [](Bytes& b) { put(b, field::cDSILATINTERVAL, "    "); }, "out.dt0",
                "interval-digits: \"    \" as the DSI latitude interval"},
        LieCase{"OriginUnreadable", [](Bytes& b) { put(b, field::cUHLORIGLAT, "045000?N"); }, "out.dt1",
                "origin-unreadable: \"045000?N\" latitude, \"0100000E\" longitude (UHLORIGLAT at offset 12)"},
        LieCase{"DesignatorOfNoLevel", [](Bytes& b) { put(b, field::cDSIDTEDLEVEL, "DTEDX"); }, "out.dt1",
                "level-designator: \"DTEDX\" (DSIDTEDLEVEL at offset 139), wants DTED0, DTED1 or DTED2"},
        LieCase{"BytesPastTheLastRecord", [](Bytes& b) { b.insert(b.end(), 254, 0); }, "out.dt0",
                "file-length: 30988 bytes of records where 121 lines of 121 points take 30734 (254 bytes more)"}),
    [](const ::testing::TestParamInfo<LieCase>& info) { return std::string(info.param.name); });

TEST(HeaderLie, AcceptedSaysWhatItTookOnTrust) {
    TempDir dir;
    Bytes cell = level0Cell();
    put(cell, field::cUHLLONCOUNT, "0120");
    writeFile(dir / "in.dt0", cell);
    const auto converted =
        run(HARLUNE_CONVERT, "--accept-damaged " + quoted(dir / "in.dt0") + " " + quoted(dir / "out.dt1"));
    EXPECT_EQ(converted.exitCode, 0) << converted.output;
    // One lowered count gives two findings: the headers disagree, and 120 lines would take 254
    // bytes fewer than the file holds.
    EXPECT_EQ(converted.output, "File written successfully: " + dir / "out.dt1" +
                                    " (Level 0 to 1; header taken on trust: uhl-dsi-counts, file-length)\n");
}

TEST(HeaderLie, ZeroIntervalIsNotTakenOnTrust) {
    TempDir dir;
    Bytes cell = level0Cell();
    // IntervalsZero covers the latitude without the option; this is the longitude with it, and the
    // exit status must still be 1.
    put(cell, field::cUHLLONINTERVAL, "0000");
    put(cell, field::cDSILONINTERVAL, "0000");
    writeFile(dir / "in.dt0", cell);
    const auto converted =
        run(HARLUNE_CONVERT, "--accept-damaged " + quoted(dir / "in.dt0") + " " + quoted(dir / "out.dt1"));
    EXPECT_EQ(converted.exitCode, 1);
    EXPECT_EQ(converted.output.rfind(kRefused, 0), 0u) << converted.output;
}

}  // namespace
