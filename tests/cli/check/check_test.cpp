// harlune-check from outside: a fixture cell with one defect each is
// reported with the rule and the place, a sound cell with nothing, every
// damaged record is listed, seams between neighbours are found.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "cell_builder.h"
#include "dted/byte_order.h"
#include "dted/cell_rules.h"
#include "dted/header_store.h"

namespace {

using namespace testing_support;
namespace field = dted::field;

constexpr int kLines = 121;  // a whole Level 0 cell at 45 N: small, and every rule applies
// For 121 posts this is 8 + 2 * 121 + 4 = 254 bytes: the record's head, two bytes a post and the
// checksum.
const std::size_t kRecord = dted::recordLength(dted::kPointsPerLine[0]);

// The defaults match the path e010/n45.dt0 used by most tests. A cell written under another
// place's name draws a name-origin warning, so latitude, longitude and path must be changed
// together.
Bytes soundCell(int latitude = 45, int longitude = 10) {
    dted::SyntheticCell cell;
    cell.level = '0';
    cell.lonLines = kLines;
    cell.latPoints = dted::kPointsPerLine[0];
    cell.originLatDegrees = latitude;
    cell.originLonDegrees = longitude;
    cell.voidPatch = false;
    return syntheticCellBytes(cell);
}

// `text`, blank-padded to the field's width.
void put(Bytes& cell, field::Span f, const char* text) {
    std::string value(text);
    // Fills the field to its exact width with no terminating NUL, and cuts off a longer text, so
    // the bytes of neighbouring fields stay as they were.
    value.resize(f.width, ' ');
    std::memcpy(cell.data() + f.offset, value.data(), f.width);
}

// Records count from 0, as in the program's messages: record 0 starts right after the headers and
// record 120 is the last of a whole cell. r is not checked against the cell's size.
unsigned char* recordAt(Bytes& cell, int r) { return cell.data() + dted::kHeaderLength + r * kRecord; }

// Changes a record's byte and keeps its checksum right, so only that field is wrong.
void spoilRecord(Bytes& cell, int r, std::size_t offset, unsigned char value) {
    unsigned char* record = recordAt(cell, r);
    record[offset] = value;
    // The checksum is the sum of all the record's bytes before it, stored big-endian in its last
    // bytes. It has to be worked out after the change, or a record-checksum error would join the
    // one under test.
    const std::size_t checked = kRecord - dted::kCheckSumLength;
    dted::writeBigEndian32(dted::sumOfBytes(record, checked), record + checked);
}

// The arguments reach the shell as they stand, so that options and several paths can share one
// string; callers quote the paths.
CommandResult check(const std::string& arguments) {
    return runCommand(std::string(HARLUNE_CHECK) + " " + arguments + " 2>&1");
}

std::string writeCell(const TempDir& dir, const std::string& relative, const Bytes& cell) {
    // The mkdir below makes the last folder alone and its result is ignored, as the folder may
    // exist already. For tiles/e010/n45.dt0 the caller must have made tiles first.
    const std::string path = dir / relative;
    ::mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
    writeFile(path, cell);
    return path;
}

// One change to a sound cell and the finding it must cause.
struct DefectCase {
    const char* name;
    // Changes the cell's bytes in memory before they are written; it may also lengthen or shorten
    // the file.
    std::function<void(Bytes&)> spoil;
    std::string rule;
    // The place as printed: a record's number, a header field with its offset in the file, or
    // "file" for the cell as a whole.
    std::string where;
    int exitCode;  // 1 for an error, 0 for a warning alone
    // Agrees with soundCell()'s default origin; the last case overrides it to make the name itself
    // the defect.
    const char* file = "e010/n45.dt0";
};

void PrintTo(const DefectCase& c, std::ostream* os) { *os << c.name; }

class OneDefect : public ::testing::TestWithParam<DefectCase> {};

TEST_P(OneDefect, IsReportedWithItsRuleAndPlace) {
    const DefectCase& c = GetParam();
    TempDir dir;
    Bytes cell = soundCell();
    c.spoil(cell);
    const std::string path = writeCell(dir, c.file, cell);

    const auto run = check(quoted(path));

    // The severity follows from the exit status: without --strict an error gives 1 and a warning
    // alone gives 0.
    const std::string severity = c.exitCode ? " error " : " warning ";
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    // Looks for the one expected finding and does not rule out others beside it; only the exit
    // status would betray an additional error in a warning case.
    EXPECT_NE(run.output.find(path + ": " + c.where + ":" + severity + c.rule + ": "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("1 cell checked"), std::string::npos) << run.output;
}

// Bytes 3, 5 and 7 of a record are the low bytes of its three counts, so the small values written
// there disagree with the record's position, or with the starting latitude 0. The checksum case
// goes through recordAt() instead, because spoilRecord() would put the checksum right again.
INSTANTIATE_TEST_SUITE_P(
    Cells, OneDefect,
    ::testing::Values(
        DefectCase{"Sentinel", [](Bytes& b) { spoilRecord(b, 3, 0, 0xAB); }, "record-sentinel", "record 3", 1},
        DefectCase{"BlockCount", [](Bytes& b) { spoilRecord(b, 4, 3, 9); }, "record-block-count", "record 4", 1},
        DefectCase{"LongitudeCount", [](Bytes& b) { spoilRecord(b, 5, 5, 9); }, "record-longitude-count",
                   "record 5", 1},
        DefectCase{"LatitudeCount", [](Bytes& b) { spoilRecord(b, 6, 7, 1); }, "record-latitude-count", "record 6",
                   1},
        DefectCase{"Checksum", [](Bytes& b) { recordAt(b, 120)[kRecord - 1] ^= 1; }, "record-checksum",
                   "record 120", 1},
        DefectCase{"UhlLinesLowered", [](Bytes& b) { put(b, field::cUHLLONCOUNT, "0120"); }, "uhl-dsi-counts",
                   "UHLLONCOUNT at offset 47", 1},
        DefectCase{"DsiIntervalOther", [](Bytes& b) { put(b, field::cDSILATINTERVAL, "0030"); },
                   "uhl-dsi-intervals", "UHLLATINTERVAL at offset 24", 1},
        DefectCase{"IntervalsZero",
                   [](Bytes& b) {
                       // Both headers get the same zero. Changed in one alone, the interval would
                       // be reported as a disagreement between the headers instead.
                       put(b, field::cUHLLONINTERVAL, "0000");
                       put(b, field::cDSILONINTERVAL, "0000");
                   },
                   "interval-zero", "UHLLONINTERVAL at offset 20", 1},
        DefectCase{"IntervalOfAnotherZone",
                   [](Bytes& b) {
                       // Again both headers agree, so what is left to object to is the interval
                       // itself, for a Level 0 cell at this latitude.
                       put(b, field::cUHLLONINTERVAL, "0600");
                       put(b, field::cDSILONINTERVAL, "0600");
                   },
                   "interval-level-zone", "UHLLONINTERVAL at offset 20", 1},
        DefectCase{"OriginUnreadable", [](Bytes& b) { put(b, field::cUHLORIGLAT, "04x0000N"); },
                   "origin-unreadable", "UHLORIGLAT at offset 12", 1},
        DefectCase{"OriginsDisagree", [](Bytes& b) { put(b, field::cDSIORIGLAT, "460000.0N"); }, "uhl-dsi-origin",
                   "DSIORIGLAT at offset 265", 1},
        DefectCase{"DesignatorOfNoLevel", [](Bytes& b) { put(b, field::cDSIDTEDLEVEL, "DTED9"); },
                   "level-designator", "DSIDTEDLEVEL at offset 139", 1},
        DefectCase{"FileLonger", [](Bytes& b) { b.push_back(0); }, "file-length", "file", 1},
        DefectCase{"FileShorter", [](Bytes& b) { b.pop_back(); }, "file-length", "file", 1},
        DefectCase{"UhlTagMissing", [](Bytes& b) { put(b, field::cACC, "ACX"); }, "header-tag",
                   "ACC at offset 728", 1},
        DefectCase{"DesignatorBlank", [](Bytes& b) { put(b, field::cDSIDTEDLEVEL, "     "); },
                   "level-designator-blank", "DSIDTEDLEVEL at offset 139", 0},
        DefectCase{"DesignatorOfOtherCounts", [](Bytes& b) { put(b, field::cDSIDTEDLEVEL, "DTED1"); },
                   "designator-counts", "DSIDTEDLEVEL at offset 139", 0},
        DefectCase{"MonthThirteen", [](Bytes& b) { put(b, field::cDSIMERDATE, "9913"); }, "field-date",
                   "DSIMERDATE at offset 174", 0},
        DefectCase{"CornerMinutes", [](Bytes& b) { put(b, field::cDSINELAT, "466000N"); }, "field-angle",
                   "DSINELAT at offset 314", 0},
        DefectCase{"SecurityCode", [](Bytes& b) { put(b, field::cDSISECCODE, "X"); }, "security-code",
                   "DSISECCODE at offset 83", 0},
        DefectCase{"Datum", [](Bytes& b) { put(b, field::cDSIHORIDATUM, "NAD27"); }, "datum",
                   "DSIHORIDATUM at offset 224", 0},
        DefectCase{"EditionZero", [](Bytes& b) { put(b, field::cDSIEDITIONNO, "00"); }, "edition",
                   "DSIEDITIONNO at offset 167", 0},
        DefectCase{"PartialCellLetters", [](Bytes& b) { put(b, field::cDSIPARTIALCELL, "A1"); }, "partial-cell",
                   "DSIPARTIALCELL at offset 369", 0},
        DefectCase{"AccSubregionsOne", [](Bytes& b) { put(b, field::cACCMULTIACC, "01"); }, "acc-subregions",
                   "ACCMULTIACC at offset 783", 0},
        DefectCase{"MarkingsLowerCase", [](Bytes& b) { put(b, field::cDSISECCONT, "ds"); }, "field-text",
                   "DSISECCONT at offset 84", 0},
        DefectCase{"HandlingWithAControlCharacter", [](Bytes& b) { put(b, field::cDSISECHAND, "VIA\tX"); },
                   "field-text", "DSISECHAND at offset 86", 0},
        DefectCase{"ProducerRightJustified", [](Bytes& b) { put(b, field::cDSIPRODUCER, "   USGS"); }, "field-text",
                   "DSIPRODUCER at offset 182", 0},
        DefectCase{"CollectionSystemNotText", [](Bytes& b) { put(b, field::cDSIDIGISYS, "\x01"); }, "field-text",
                   "DSIDIGISYS at offset 229", 0},
        DefectCase{"MergeVersionDigit", [](Bytes& b) { put(b, field::cDSIMERVERNO, "1"); }, "merge-version",
                   "DSIMERVERNO at offset 169", 0},
        DefectCase{"AccuracyNotDigits", [](Bytes& b) { put(b, field::cACCABSVERTACC, "12m "); }, "field-digits",
                   "ACCABSVERTACC at offset 735", 0},
        DefectCase{"CompleteWithVoids", [](Bytes& b) { setPost(b, 7, 7, dted::kVoidElevation); },
                   "partial-cell-voids", "DSIPARTIALCELL at offset 369", 0},
        DefectCase{"HeightAboveEverest", [](Bytes& b) { setPost(b, 7, 7, 9500); }, "height-range", "file", 0},
        DefectCase{"HeightBelowTheSeaFloor", [](Bytes& b) { setPost(b, 7, 120, -12500); }, "height-range", "file", 0},
        DefectCase{"FewerLinesThanTheZone",
                   [](Bytes& b) {
                       // Both counts and the file's length are cut to 61 lines together. With any
                       // of the three left at 121, an error about counts or length would arise,
                       // and this case expects a warning alone.
                       put(b, field::cUHLLONCOUNT, "0061");
                       put(b, field::cDSILONCOUNT, "0061");
                       b.resize(dted::kHeaderLength + 61 * kRecord);
                   },
                   "counts-zone", "UHLLONCOUNT at offset 47", 0},
        DefectCase{"NamedForAnotherPlace", [](Bytes&) {}, "name-origin", "file", 0, "e011/n45.dt0"}),
    [](const ::testing::TestParamInfo<DefectCase>& info) { return std::string(info.param.name); });

TEST(Check, SoundCellHasNoFinding) {
    TempDir dir;
    const std::string path = writeCell(dir, "e010/n45.dt0", soundCell());
    const auto run = check(quoted(path));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Compared whole, so that a single additional finding would fail the test; the searches in
    // OneDefect could not notice it.
    EXPECT_EQ(run.output, path +
                              ": sound\n1 cell checked: 1 sound, 0 not; 0 errors, 0 warnings, 0 seams that do "
                              "not match\n");
}

// Posts all below the range name their own extremes, not a 0 none holds.
TEST(Check, HeightsBeyondTheRangeNameTheirExtremes) {
    TempDir dir;
    Bytes cell = soundCell();
    // Two different heights, both below the range, so that the lowest and the highest must each be
    // found among the offending posts.
    setPost(cell, 7, 7, -12500);
    setPost(cell, 9, 3, -13000);
    const auto run = check(quoted(writeCell(dir, "e010/n45.dt0", cell)));
    EXPECT_NE(run.output.find("warning height-range: 2 posts from -13000 to -12500 m"), std::string::npos)
        << run.output;
}

TEST(Check, EveryDamagedRecordIsListed) {
    TempDir dir;
    Bytes cell = soundCell();
    // Flips the lowest bit of the stored checksum's last byte, which leaves the posts and counts
    // right: each of the records 10 to 16 gets this one error.
    for (int r = 10; r < 17; ++r) recordAt(cell, r)[kRecord - 1] ^= 1;
    const auto run = check(quoted(writeCell(dir, "e010/n45.dt0", cell)));
    EXPECT_EQ(run.exitCode, 1);
    for (int r = 10; r < 17; ++r) {
        EXPECT_NE(run.output.find("record " + std::to_string(r) + ": error record-checksum"), std::string::npos) << r;
    }
    // Seven listed and seven counted: the list is not shortened, and no further error comes with
    // the damage.
    EXPECT_NE(run.output.find(": 7 errors, 0 warnings\n"), std::string::npos) << run.output;
}

TEST(Check, RealCellsHaveNoError) {
    // The macro goes to the shell unquoted, so it can name more than one path; the summary below
    // expects two cells.
    const auto run = check(HARLUNE_REAL_CELLS);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The blanks on both sides matter: a finding holds " error ", while the summary's "0 errors"
    // does not match.
    EXPECT_EQ(run.output.find(" error "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("2 cells checked: 2 sound"), std::string::npos) << run.output;
}

// Four cells around 46 N 11 E, every post 100 m but for one on the south-west
// cell's eastern edge: one seam, between it and its eastern neighbour.
TEST(Check, FindsTheOneSeamOfFourCells) {
    TempDir dir;
    ::mkdir((dir / "tiles").c_str(), 0755);
    std::string southWest;
    for (int latitude : {45, 46}) {
        for (int longitude : {10, 11}) {
            Bytes cell = soundCell(latitude, longitude);
            // A flat height makes all shared edges equal, where the made-up terrain would show a
            // seam between any two neighbours.
            for (int r = 0; r < kLines; ++r) {
                for (int p = 0; p < dted::kPointsPerLine[0]; ++p) setPost(cell, r, p, 100);
            }
            if (latitude == 45 && longitude == 10) setPost(cell, kLines - 1, 30, 137);
            const std::string relative =
                "tiles/e0" + std::to_string(longitude) + "/n" + std::to_string(latitude) + ".dt0";
            const std::string path = writeCell(dir, relative, cell);
            // The odd cell's path is kept, since the seam is reported under its western side.
            if (latitude == 45 && longitude == 10) southWest = path;
        }
    }

    const auto run = check(quoted(dir / "tiles"));

    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(southWest + ": east edge with " + dir.path() +
                              "/tiles/e011/n45.dt0: error seam: 1 of 121 "
                              "posts differ: 1 height up to 37 m apart"),
              std::string::npos)
        << run.output;
    // One seam spoils the two cells that share it, and the two northern ones stay sound: 2 and 2
    // of 4, but a single error for the run.
    EXPECT_NE(run.output.find("4 cells checked: 2 sound, 2 not; 1 error, 0 warnings, 1 seam that does not match"),
              std::string::npos)
        << run.output;
    for (const std::string& cell : {southWest, dir.path() + "/tiles/e011/n45.dt0"}) {
        EXPECT_NE(run.output.find(cell + ": 0 errors, 0 warnings, 1 seam that does not match\n"), std::string::npos)
            << run.output;
    }
    EXPECT_NE(run.output.find(dir.path() + "/tiles/e010/n46.dt0: sound\n"), std::string::npos) << run.output;
}

// A set of options, with or without a void post in the cell, and the status and text they lead to.
struct OptionCase {
    const char* name;
    std::string options;
    bool voids;
    int exitCode;
    std::string shown;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

// Empty, as its name serves only to group the cases; each test makes its own folder and cell.
class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, DecideTheExitStatus) {
    const OptionCase& c = GetParam();
    TempDir dir;
    Bytes cell = soundCell();
    // One void in a cell whose header calls it complete gives a warning and no error, which leaves
    // the verdict to the options.
    if (c.voids) setPost(cell, 3, 3, dted::kVoidElevation);
    const std::string path = writeCell(dir, "e010/n45.dt0", cell);
    const auto run = check(c.options + " " + quoted(path));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
}

// One void among 121 * 121 = 14641 posts is about 0.007 %, printed as 0.01 %: over a limit of 0 %
// and under one of 1 %. The limit may be written with or without the percent sign. --strict
// changes the status but still counts a warning, not an error. Status 2 marks a command line that
// could not be used, apart from 1 for cells that failed.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Options,
    ::testing::Values(OptionCase{"WarningPasses", "", true, 0, ": sound, 1 warning"},
                      OptionCase{"WarningFailsWhenStrict", "--strict", true, 1, ": 0 errors, 1 warning"},
                      OptionCase{"MaxVoidExceeded", "--max-void 0%", true, 1, "error void-share: 1 void post (0.01 %)"},
                      OptionCase{"MaxVoidKept", "--max-void 1", true, 0, ": sound, 1 warning"},
                      OptionCase{"Json", "--json", false, 0, "\"sound\":true,\"errors\":0,\"warnings\":0,\"seams\":0}"},
                      OptionCase{"UnknownOption", "--fast", false, 2, "unknown option --fast"},
                      OptionCase{"MaxVoidOutOfRange", "--max-void 101", false, 2, "--max-void needs a percentage"}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST(Check, JsonFindingNamesRuleAndPlace) {
    TempDir dir;
    Bytes cell = soundCell();
    // Changed in the UHL alone, so the finding has three sources to tell apart: 0120 there, 0121
    // in the DSI and 121 lines in the file.
    put(cell, field::cUHLLONCOUNT, "0120");
    const auto run = check("--json " + quoted(writeCell(dir, "e010/n45.dt0", cell)));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("\"where\":\"UHLLONCOUNT at offset 47\",\"severity\":\"error\",\"rule\":\"uhl-dsi-"
                              "counts\",\"found\":\"UHL says 0120 longitude lines, DSI 0121, the file holds 121\""),
              std::string::npos)
        << run.output;
    // The run as a whole has a record of its own beside the findings, told apart by its type.
    EXPECT_NE(run.output.find("{\"type\":\"run\",\"passed\":false,\"cells\":1"), std::string::npos) << run.output;
}

// Two folders whose names differ only in bytes that are not UTF-8 print
// alike as text; the hex of their bytes tells them apart.
TEST(Check, JsonTellsNamesThatAreNotUtf8Apart) {
    TempDir dir;
    // These parents are made here because writeCell() creates only the e010 folder below them.
    for (const char* folder : {"a\xff", "a\xfe"}) ASSERT_EQ(::mkdir((dir / folder).c_str(), 0755), 0);
    const std::string first = writeCell(dir, "a\xff/e010/n45.dt0", soundCell());
    const std::string second = writeCell(dir, "a\xfe/e010/n45.dt0", soundCell());
    const auto run = check("--json " + quoted(first) + " " + quoted(second));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The hex of the path's end: ff or fe for the folder's last byte, 2f for the slash, then
    // e010/n45.dt0, closed by the JSON quote. The start depends on the scratch folder and is left
    // out.
    for (const char* bytes : {"ff2f653031302f6e34352e647430\"", "fe2f653031302f6e34352e647430\""}) {
        EXPECT_NE(run.output.find(bytes), std::string::npos) << bytes << "\n" << run.output;
    }
    EXPECT_NE(run.output.find(",\"path_bytes\":\""), std::string::npos) << run.output;
}

}  // namespace

namespace {

// The table is looked up by position: a rule out of place would speak
// another rule's name.
TEST(Rules, EachStandsAtItsOwnPlaceWithANameOfItsOwn) {
    const auto& rules = dted::allRules();
    std::set<std::string> names;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // Guards the order of the table against that of the enum: a row added or moved in one must
        // be added or moved in the other.
        EXPECT_EQ(static_cast<std::size_t>(rules[i].id), i) << rules[i].name;
        // insert() reports false for a name already in the set, so two rules sharing a name fail
        // at the second.
        EXPECT_TRUE(names.insert(rules[i].name).second) << rules[i].name;
    }
    // Addresses are compared, so ruleOf() must hand out the table's own row and not a copy. That
    // Unreadable is the last row also ties the table's length to the enum: a new rule has to go
    // before it in both.
    EXPECT_EQ(&dted::ruleOf(dted::RuleId::Unreadable), &rules.back());
}

}  // namespace
