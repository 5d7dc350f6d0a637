// The record check that stands between a damaged cell and a converted one,
// and the reader's handling of tape labels and header tags.
#include "dted/record_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "cell_builder.h"
#include "dted/byte_order.h"
#include "dted/cell_file.h"
#include "dted/cell_summary.h"
#include "dted/digit_field.h"
#include "dted/elevation_grid.h"
#include "dted/header_store.h"
#include "dted/messages.h"
#include "dted/record_source.h"

namespace {

using namespace testing_support;

// Six records leave room for damage in several places and for more faults than a report names.
constexpr int kLines = 6;
constexpr int kPoints = 1201;
// For 1201 points this is 8 + 2 * 1201 + 4 = 2414 bytes: the fields ahead of the posts, the posts
// and the checksum.
const std::size_t kRecord = dted::recordLength(kPoints);

// Sets the line count alone, so the points per line are SyntheticCell's default, which must equal
// kPoints for recordAt to land on the start of a record.
Bytes smallCell() {
    dted::SyntheticCell cell;
    cell.lonLines = kLines;
    return syntheticCellBytes(cell);
}

// Counts from the first header byte, so the cell must have no tape labels in front. Record 2
// starts at 3428 + 2 * 2414 = 8256. The pointer goes stale if the vector reallocates.
unsigned char* recordAt(Bytes& cell, int r) { return cell.data() + dted::kHeaderLength + r * kRecord; }

// Keeps the record's checksum right after changing its other bytes, so a
// case shows exactly one fault.
void resum(Bytes& cell, int r) {
    unsigned char* record = recordAt(cell, r);
    // The sum covers the bytes ahead of the checksum and not the checksum itself, which is stored
    // big-endian at the record's end.
    dted::writeBigEndian32(dted::sumOfBytes(record, kRecord - dted::kCheckSumLength),
                           record + kRecord - dted::kCheckSumLength);
}

struct DamageCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    // In ascending order, since the test gathers the flagged records from 0 upwards and compares
    // the two lists as they stand.
    std::vector<int> damagedRecords;
    std::string firstFault;  // how the first fault's description starts
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class RecordCheck : public ::testing::TestWithParam<DamageCase> {};

TEST_P(RecordCheck, NamesEveryDamagedRecord) {
    const DamageCase& c = GetParam();
    Bytes cell = smallCell();
    c.damage(cell);
    const auto report = dted::checkDataRecords(cell.data() + dted::kHeaderLength, kLines, kPoints);

    // The count and the flags are separate parts of the report, so both are held against the
    // expected list; a sound record flagged by mistake shows up as well.
    EXPECT_EQ(report.damagedRecords, static_cast<int>(c.damagedRecords.size()));
    std::vector<int> flagged;
    for (int r = 0; r < kLines; ++r) {
        if (report.damaged[r]) flagged.push_back(r);
    }
    EXPECT_EQ(flagged, c.damagedRecords);
    // Stops the test when no fault was recorded, since first[0] below would read past the end.
    ASSERT_FALSE(report.first.empty());
    EXPECT_EQ(report.first[0].what.rfind(c.firstFault, 0), 0u) << report.first[0].what;
}

// The first and last cases put the stored checksum at odds with the bytes, once by changing a post
// and once by changing the sum. In the other two the checksums verify, so the sentinel and the
// counts have to give the damage away.
INSTANTIATE_TEST_SUITE_P(
    Faults, RecordCheck,
    ::testing::Values(DamageCase{"OneElevationByteChanged",
                                 [](Bytes& b) { recordAt(b, 2)[dted::kElevationOffset + 7] ^= 0x01; },
                                 {2},
                                 "checksum "},
                      DamageCase{"SentinelZero",
                                 [](Bytes& b) {
                                     recordAt(b, 4)[dted::kRecSentOffset] = 0x00;
                                     resum(b, 4);
                                 },
                                 {4},
                                 "sentinel 0x00"},
                      DamageCase{"TwoRecordsSwapped",
                                 [](Bytes& b) {
                                     // Each record moves together with its checksum and still
                                     // verifies by itself. Place 1 now holds the record that calls
                                     // itself 3, which is what the expected fault quotes.
                                     std::vector<unsigned char> keep(recordAt(b, 1), recordAt(b, 1) + kRecord);
                                     std::memmove(recordAt(b, 1), recordAt(b, 3), kRecord);
                                     std::memcpy(recordAt(b, 3), keep.data(), kRecord);
                                 },
                                 {1, 3},
                                 "block count 3, longitude count 3"},
                      DamageCase{
                          "ChecksumOffByOne", [](Bytes& b) { recordAt(b, 5)[kRecord - 1] += 1; }, {5}, "checksum "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordCheck, ChecksumFaultSaysWhatWasStoredAndWhatTheBytesSum) {
    Bytes cell = smallCell();
    unsigned char* record = recordAt(cell, 0);
    // The synthetic cell is sound, so the stored checksum is also the true sum and serves as the
    // second number in the expected text.
    const std::uint32_t sum = dted::readBigEndian32(record + kRecord - dted::kCheckSumLength);
    dted::writeBigEndian32(sum + 2, record + kRecord - dted::kCheckSumLength);
    const auto report = dted::checkDataRecords(cell.data() + dted::kHeaderLength, kLines, kPoints);
    ASSERT_EQ(report.first.size(), 1u);
    EXPECT_EQ(report.first[0].what,
              "checksum " + std::to_string(sum + 2) + " where the bytes sum to " + std::to_string(sum));
    EXPECT_EQ(report.describe(), "1 damaged record: record 0: " + report.first[0].what);
}

TEST(RecordCheck, DescribesTheFirstFewAndHowManyInAll) {
    Bytes cell = smallCell();
    // Each record gets a wrong sentinel and a corrected sum, one fault apiece, so the total of 6
    // can be told from the smaller number of faults that are named.
    for (int r = 0; r < kLines; ++r) {
        recordAt(cell, r)[dted::kRecSentOffset] = 0xAB;
        resum(cell, r);
    }
    const auto report = dted::checkDataRecords(cell.data() + dted::kHeaderLength, kLines, kPoints);
    EXPECT_EQ(report.damagedRecords, kLines);
    EXPECT_EQ(report.first.size(), dted::DamageReport::kFaultsNamed);
    EXPECT_EQ(report.describe().rfind("6 damaged records: record 0: sentinel 0xAB; record 1: ", 0), 0u);
    // The last five characters are the mark that there are more faults than those named.
    EXPECT_EQ(report.describe().substr(report.describe().size() - 5), "; ...");
}

// Real producers' cells must never be refused.
class RealCell : public ::testing::TestWithParam<const char*> {};

TEST_P(RealCell, IsSound) {
    const std::string path = std::string(HARLUNE_REAL_CELLS) + "/" + GetParam();
    // Fills the shared store that the lines below read, so it has to succeed first: the counts,
    // cDATASET and the label count all belong to the file read last.
    ASSERT_TRUE(getDTEDData(path).ok);
    const int lines = *dted::parseFourDigits(cUHLLONCOUNT);
    const int points = *dted::parseFourDigits(cUHLLATCOUNT);
    const auto report = dted::checkDataRecords(cDATASET, lines, points);
    EXPECT_TRUE(report.sound()) << report.describe();
    EXPECT_EQ(dted::tapeLabelCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Producers, RealCell, ::testing::Values("n00_e006_3arc_v2.dt1", "w122_n37.dt0"));

// The tag must have at least three characters, as three are copied; blanks fill the rest of the
// record.
Bytes label(const char* tag) {
    Bytes record(dted::kTapeLabelLength, ' ');
    std::memcpy(record.data(), tag, 3);
    return record;
}

TEST(Reader, ReadsPastAnyNumberOfTapeLabels) {
    TempDir dir;
    const Bytes cell = smallCell();
    for (const auto& labels : std::vector<std::vector<const char*>>{{"VOL"}, {"VOL", "HDR", "HDR"}}) {
        Bytes labelled;
        for (const char* tag : labels) {
            const Bytes record = label(tag);
            labelled.insert(labelled.end(), record.begin(), record.end());
        }
        labelled.insert(labelled.end(), cell.begin(), cell.end());
        writeFile(dir / "labelled.dt1", labelled);
        ASSERT_TRUE(getDTEDData(dir / "labelled.dt1").ok);
        EXPECT_EQ(dted::tapeLabelCount(), static_cast<int>(labels.size()));
        // The stored header starts at the UHL tag with the labels left out, and the data area must
        // equal that of the unlabelled cell.
        EXPECT_EQ(std::string(cUHL, 3), "UHL");
        EXPECT_EQ(Bytes(cDATASET, cDATASET + DATASETLENGTH), Bytes(cell.begin() + dted::kHeaderLength, cell.end()));
    }
}

struct TagCase {
    std::size_t offset;
    // Three characters, copied over the tag without a terminator.
    const char* replacement;
    std::string message;
};

TEST(Reader, RefusesHeadersWithoutTheirTags) {
    TempDir dir;
    // Each case spoils one tag and leaves the other two right, so each is shown to be checked by
    // itself; DSJ is a single letter off.
    const std::vector<TagCase> cases = {
        {dted::kUhlOffset, "XHL", dted::text::kNotDtedCell},
        {dted::kDsiOffset, "DSJ", dted::text::kNotDtedCell},
        {dted::kAccOffset, "   ", dted::text::kNotDtedCell},
    };
    for (const auto& c : cases) {
        Bytes cell = smallCell();
        std::memcpy(cell.data() + c.offset, c.replacement, 3);
        writeFile(dir / "c.dt1", cell);
        const auto result = getDTEDData(dir / "c.dt1");
        EXPECT_FALSE(result.ok) << c.replacement;
        EXPECT_EQ(result.message, c.message) << c.replacement;
        EXPECT_EQ(result.detail, dir / "c.dt1");
    }
    // Nothing is left after the label, so the file is reported as too short and not as something
    // other than a cell.
    writeFile(dir / "labels-only.dt1", label("VOL"));
    EXPECT_EQ(getDTEDData(dir / "labels-only.dt1").message, dted::text::kTooShort);
}

}  // namespace

namespace {

// A record that reads differently on the second pass than on the first
// means the file changed under the run; its posts must not be handed on.
TEST(RecordSource, FailsWhenARecordChangedSinceItWasChecked) {
    TempDir dir;
    writeFile(dir / "c.dt1", smallCell());
    dted::CellFile file;
    ASSERT_TRUE(file.open(dir / "c.dt1").ok);
    // Stands for a first pass that found no damage: one false flag per line. The sources are given
    // its address, so it is declared ahead of them and outlives both.
    const dted::DamagedRecords checked(kLines, false);
    dted::RecordSource before(file, 1, &checked);
    // As long as the file is unchanged every record is handed out, so the failure below comes from
    // the change.
    for (int d = 0; d < kLines; ++d) ASSERT_NE(before.record(d), nullptr) << d;

    Bytes changed = smallCell();
    // The checksum is not brought up to date, so record 4 no longer verifies although its flag
    // says that it did. The file's length stays the same.
    recordAt(changed, 4)[dted::kElevationOffset] ^= 0x01;
    writeFile(dir / "c.dt1", changed);
    dted::RecordSource after(file, 1, &checked);
    // The change is in record 4, yet asking for record 0 already gives null: the source has to
    // look at record 4 before it hands out the first post.
    EXPECT_EQ(after.record(0), nullptr);
    EXPECT_EQ(after.result().text(), "File could not be read\n" + (dir / "c.dt1") + ": it changed while it was read");
}

}  // namespace

namespace {

struct SummaryCase {
    const char* name;
    std::function<void(Bytes&)> change;
};

// harlune-info streams a cell rather than read it whole; the summary, and
// the failure of a cell that cannot be read, must be the same either way.
TEST(CellSummary, StreamedFromTheFileAsFromTheWholeDataArea) {
    TempDir dir;
    // A sound cell, a damaged one behind a tape label, and one whose read fails.
    const std::vector<SummaryCase> cases = {
        {"sound", [](Bytes&) {}},
        {"labelled, two damaged records",
         [](Bytes& cell) {
             // The damage is done before the label goes in, because recordAt expects the headers
             // at the very front of the bytes.
             recordAt(cell, 1)[dted::kRecSentOffset] = 0x00;
             recordAt(cell, 4)[dted::kElevationOffset + 7] ^= 0x10;
             const Bytes volume = label("VOL");
             cell.insert(cell.begin(), volume.begin(), volume.end());
         }},
        {"cut short", [](Bytes& cell) { cell.resize(cell.size() - 100); }},
    };
    for (const auto& c : cases) {
        Bytes cell = smallCell();
        c.change(cell);
        writeFile(dir / "c.dt1", cell);
        dted::CellSummary streamed;
        // The same file is read twice: this call fills a local summary, the next one the shared
        // store.
        const files::Result read = dted::summarizeFile(dir / "c.dt1", streamed);
        const files::Result whole = getDTEDData(dir / "c.dt1");
        EXPECT_EQ(read.message, whole.message) << c.name;
        EXPECT_EQ(read.detail, whole.detail) << c.name;
        // A failed read leaves no cell to summarise; its message and detail have been compared
        // just above.
        if (!whole.ok) continue;
        // Built from what getDTEDData has just put in the store, so no other read may come in
        // between.
        const dted::CellSummary expected = dted::summarizeStore(dted::gridFromStore());
        EXPECT_EQ(streamed.damage.describe(), expected.damage.describe()) << c.name;
        EXPECT_EQ(streamed.damage.damaged, expected.damage.damaged) << c.name;
        EXPECT_EQ(streamed.tapeLabels, expected.tapeLabels) << c.name;
        EXPECT_EQ(streamed.producer, expected.producer) << c.name;
        EXPECT_EQ(streamed.heights.posts, expected.heights.posts) << c.name;
        EXPECT_EQ(streamed.heights.voidPosts, expected.heights.voidPosts) << c.name;
        EXPECT_EQ(streamed.heights.minimum, expected.heights.minimum) << c.name;
        EXPECT_EQ(streamed.heights.maximum, expected.heights.maximum) << c.name;
        // Compared without a tolerance, so both ways must arrive at the identical value.
        EXPECT_EQ(streamed.heights.mean, expected.heights.mean) << c.name;
    }
}

}  // namespace
