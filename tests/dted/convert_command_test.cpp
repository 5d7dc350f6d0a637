// Whole Convert runs on real files: copies, conversions, and every way a run
// can fail, each leaving the disk as it was.
#include "dted/convert_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>

#include "cell_builder.h"
#include "dted/byte_order.h"
#include "dted/header_store.h"
#include "dted/messages.h"

namespace {

using namespace testing_support;
using dted::ConvertStatus;

// Plays the user: answers the overwrite question with the given bool and checks its wording
// whenever it is asked. No damage question is passed, and a run without one ends as Failed on a
// damaged input, which the DamagedInput case below relies on.
dted::ConvertOutcome run(const std::string& in, const std::string& out, bool overwrite = true) {
    return dted::runConvertCommand(in, out, [overwrite](const std::string& question) {
        EXPECT_EQ(question, dted::text::kOverwriteQuestion);
        return overwrite;
    });
}

// The level character and the counts are set independently, so a cell can claim Level 1 and have a
// shape or a file name that does not fit it. Lines come first and points per line second, the same
// order as the two counts in the header.
dted::SyntheticCell levelCell(char level, int lines, int points) {
    dted::SyntheticCell cell;
    cell.level = level;
    cell.lonLines = lines;
    cell.latPoints = points;
    return cell;
}

// Both names are relative to the test's folder, and their extensions name the same level,
// differing at most in letter case.
struct CopyCase {
    const char* in;
    const char* out;
    dted::SyntheticCell cell;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the two names instead of
// the struct's raw bytes.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.in << " to " << c.out; }

class FaithfulCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(FaithfulCopy, EqualLevelsCopyHeaderAndDataAreaByteForByte) {
    TempDir dir;
    const CopyCase c = GetParam();
    const Bytes cell = syntheticCellBytes(c.cell);
    writeFile(dir / c.in, cell);

    const auto outcome = run(dir / c.in, dir / c.out);
    ASSERT_EQ(outcome.status, ConvertStatus::Written) << outcome.result.text();
    // text() joins the message and the detail with a newline; on success the detail begins with
    // the output's full path.
    EXPECT_EQ(outcome.result.text(), std::string("File written successfully\n") + (dir / c.out));
    EXPECT_EQ(readFile(dir / c.out), cell);
}

// The extensions show that letter case does not matter to the level. The fourth cell has 201 lines
// of 1201 points, so a copy does not need a square cell. The last has level X in its names but a
// Level 1 header with 3 lines of 5 points: equal levels are copied without asking whether the
// content suits the name, whereas converting X to Level 1 is refused in the failure table below.
INSTANTIATE_TEST_SUITE_P(Levels, FaithfulCopy,
                         ::testing::Values(CopyCase{"a.dt0", "b.DT0", levelCell('0', 121, 121)},
                                           CopyCase{"a.DT1", "b.dt1", levelCell('1', 1201, 1201)},
                                           CopyCase{"a.dt2", "b.Dt2", levelCell('2', 3601, 3601)},
                                           CopyCase{"a.DT1", "b.DT1", levelCell('1', 201, 1201)},
                                           CopyCase{"a.DTX", "b.dtX", levelCell('1', 3, 5)}));

TEST(ConvertRun, Level1ToLevel2WritesTheConvertedCell) {
    TempDir dir;
    writeSyntheticCell(dir / "n45.DT1", dted::SyntheticCell{});
    const auto outcome = run(dir / "n45.DT1", dir / "n45.Dt2");
    ASSERT_EQ(outcome.status, ConvertStatus::Written) << outcome.result.text();
    const Bytes out = readFile(dir / "n45.Dt2");
    // 3428 bytes of headers, then 3601 records of 7214 bytes: 8 bytes ahead of the posts, 2 * 3601
    // bytes of posts and a 4-byte checksum, so 3601 * 7214 = 25977614.
    ASSERT_EQ(out.size(), 3428u + 25977614u);
    // Bytes 47 to 54 hold the line count and the points per line, four digits each, so the header
    // has to be rewritten along with the posts.
    EXPECT_EQ(std::string(out.begin() + 47, out.begin() + 55), "36013601");
    // The exact list also catches a temporary file left beside the output.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"n45.DT1", "n45.Dt2"}));
}

TEST(ConvertRun, SamePathInAndOutRewritesTheFileWhenAllowed) {
    TempDir dir;
    const Bytes cell = syntheticCellBytes(levelCell('1', 4, 1201));
    writeFile(dir / "x.dt1", cell);
    // The refused run comes first and must leave a sound cell for the accepted one. That second
    // run writes to its own input, so the file must not be emptied before the cell has been read
    // from it.
    EXPECT_EQ(run(dir / "x.dt1", dir / "x.dt1", false).status, ConvertStatus::Declined);
    EXPECT_EQ(readFile(dir / "x.dt1"), cell);
    EXPECT_EQ(run(dir / "x.dt1", dir / "x.dt1", true).status, ConvertStatus::Written);
    EXPECT_EQ(readFile(dir / "x.dt1"), cell);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"x.dt1"});
}

// A damaged input is converted only when the damage question says yes, and
// then its damage stays visible; a copy is never questioned.
TEST(ConvertRun, DamagedInputIsConvertedOnlyWhenAcceptedAndStaysMarked) {
    TempDir dir;
    Bytes cell = syntheticCellBytes(levelCell('1', 3, 1201));
    // Record 2 starts at 3428 + 2 * 2414 = 8256. The posts begin 8 bytes in, so byte 9 is the low
    // byte of a big-endian post; flipping its last bit shifts the byte sum by one, and the stored
    // checksum no longer matches.
    cell[3428 + 2 * 2414 + 9] ^= 0x01;  // record 2's first post
    writeFile(dir / "in.dt1", cell);
    struct {
        const char* out;
        bool accept;
        ConvertStatus status;
        // Whether the damage question should be put at all. The copy has accept set to false and
        // is still written, so its answer cannot have been used.
        bool asked;
    } cases[] = {{"no.dt2", false, ConvertStatus::Declined, true},
                 {"yes.dt2", true, ConvertStatus::Written, true},
                 {"copy.dt1", false, ConvertStatus::Written, false}};
    for (const auto& c : cases) {
        std::string question;
        // The overwrite answer is no and each case has an output name of its own, so an overwrite
        // question asked by mistake would turn Written into Declined.
        const auto outcome = dted::runConvertCommand(
            dir / "in.dt1", dir / c.out, [](const std::string&) { return false; },
            [&question, &c](const files::Result& damage) {
                // Keeps the text as proof of the call: if it is still empty after the run, the
                // question was not asked.
                question = damage.text();
                return c.accept;
            });
        EXPECT_EQ(outcome.status, c.status) << c.out;
        EXPECT_EQ(!question.empty(), c.asked) << c.out;
        if (c.asked) {
            // The expected text is worked out from the damaged bytes: the stored checksum is the
            // big-endian word at 2410, the last 4 of the record's 2414 bytes, and it covers the
            // 2410 bytes before it.
            const unsigned char* record = &cell[3428 + 2 * 2414];
            EXPECT_EQ(question, "Input file is damaged!\n" + (dir / "in.dt1") +
                                    ": 1 damaged record: record 2: checksum " +
                                    std::to_string(dted::readBigEndian32(record + 2410)) + " where the bytes sum to " +
                                    std::to_string(dted::sumOfBytes(record, 2410)));
        }
    }
    EXPECT_EQ(readFile(dir / "copy.dt1"), cell);
    EXPECT_FALSE(std::filesystem::exists(dir / "no.dt2"));

    const Bytes out = readFile(dir / "yes.dt2");
    // Three lines at three times the density give (3 - 1) * 3 + 1 = 7 records.
    ASSERT_EQ(out.size(), 3428u + 7 * 7214u);
    for (int r = 0; r < 7; ++r) {
        const unsigned char* record = &out[3428 + r * 7214];
        const bool verifies = dted::readBigEndian32(record + 7210) == dted::sumOfBytes(record, 7210);
        EXPECT_EQ(verifies, r < 4) << "Level 2 record " << r << " is made from Level 1 record 2 from record 4 on";
    }
}

// The outcome line counts the damaged records some output record is made
// from; a thinning that never reads one hands on no damage to speak of.
TEST(ConvertRun, OnlyDamagedRecordsThatReachTheOutputAreCounted) {
    // Level 1 to Level 0 keeps one line in ten, so 21 lines give output records made from 0, 10
    // and 20. Damage in record 5 is skipped over and must not be mentioned; damage in record 10
    // goes into the output and must be.
    struct {
        int damagedRecord;
        std::string said;  // after the output's path
    } cases[] = {{5, ""},
                 {10, " (1 damaged input record; the records made from it carry checksums that do not verify)"}};
    for (const auto& c : cases) {
        TempDir dir;
        Bytes cell = levelCellBytes(1, 21);
        cell[3428 + c.damagedRecord * 2414 + 9] ^= 0x01;
        writeFile(dir / "in.dt1", cell);
        // Damage is accepted in both cases, so both runs get as far as writing and differ in what
        // the outcome says.
        const auto outcome = dted::runConvertCommand(
            dir / "in.dt1", dir / "out.dt0", [](const std::string&) { return false; },
            [](const files::Result&) { return true; });
        ASSERT_EQ(outcome.status, ConvertStatus::Written) << outcome.result.text();
        // The whole detail is compared, so for record 5 the empty ending demands the bare path.
        EXPECT_EQ(outcome.result.detail, (dir / "out.dt0") + c.said) << "record " << c.damagedRecord;
    }
}

TEST(ConvertRun, DeclinedOverwriteLeavesTheOutputAlone) {
    TempDir dir;
    writeSyntheticCell(dir / "in.dt1", levelCell('1', 2, 1201));
    // Three letters that are no cell, so a write to the file would show. The input is sound, which
    // leaves the refusal as the one reason to stop.
    writeFile(dir / "out.dt2", {'o', 'l', 'd'});
    const auto outcome = run(dir / "in.dt1", dir / "out.dt2", false);
    EXPECT_EQ(outcome.status, ConvertStatus::Declined);
    EXPECT_EQ(readFile(dir / "out.dt2"), (Bytes{'o', 'l', 'd'}));
}

TEST(ConvertRun, ReplacedFileKeepsItsPermissionBitsAndNewFileFollowsTheUmask) {
    TempDir dir;
    writeSyntheticCell(dir / "in.dt1", levelCell('1', 2, 1201));
    writeFile(dir / "old.dt2", {'o'});
    // 0640 differs from the 0644 that a new file gets under a umask of 022, so bits kept from the
    // old file can be told from that default.
    ASSERT_EQ(::chmod((dir / "old.dt2").c_str(), 0640), 0);
    ASSERT_EQ(run(dir / "in.dt1", dir / "old.dt2").status, ConvertStatus::Written);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "old.dt2").c_str(), &info), 0);
    // st_mode also holds the file type; 07777 leaves the permission bits together with the
    // set-user-ID, set-group-ID and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // The umask belongs to the whole process, so the earlier value is kept and put back once the
    // run has succeeded. Under 022 a file asked for as 0666 ends up as 0666 & ~022 = 0644.
    const mode_t mask = ::umask(022);
    ASSERT_EQ(run(dir / "in.dt1", dir / "new.dt2").status, ConvertStatus::Written);
    ::umask(mask);
    ASSERT_EQ(::stat((dir / "new.dt2").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// A failing run: its message and detail, and nothing on disk changed.
struct FailureCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    // Runs after the shared files are written, so it may build on good.dt1; null when those files
    // are enough.
    std::function<void(const TempDir&)> setUp;
    const char* in;
    const char* out;
    std::string message;
    const char* detailPath;  // relative to the folder; the detail starts with it
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailedRun : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedRun, ReportsOneMessageAndChangesNothing) {
    TempDir dir;
    const FailureCase& c = GetParam();
    // A sound Level 1 input and an already existing output are at hand in each case, so setUp adds
    // just what makes the run fail.
    writeSyntheticCell(dir / "good.dt1", levelCell('1', 3, 1201));
    writeFile(dir / "existing.dt2", {'k', 'e', 'e', 'p'});
    if (c.setUp) c.setUp(dir);
    // Taken after setUp, so the case's own files count as already there.
    const auto before = dir.entries();
    // The input may be missing or a folder; the comparison at the end then says no more than that
    // reading it gives the same result as before.
    const Bytes input = readFile(dir / c.in);

    const auto outcome = run(dir / c.in, dir / c.out);
    EXPECT_EQ(outcome.status, ConvertStatus::Failed);
    EXPECT_FALSE(outcome.result.ok);
    EXPECT_EQ(outcome.result.message, c.message);
    // rfind from position 0 is a starts-with test, so a reason may follow the path without the
    // case having to spell it out.
    EXPECT_EQ(outcome.result.detail.rfind(dir / c.detailPath, 0), 0u) << outcome.result.detail;
    EXPECT_EQ(dir.entries(), before) << "no file added or removed";
    // The entries compare names alone, so the content of the file that many cases give as output
    // is checked separately.
    EXPECT_EQ(readFile(dir / "existing.dt2"), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(readFile(dir / c.in), input);
}

// The whole cell is 3428 + 3 * 2414 = 10670 bytes. A length of 3427 loses the last header byte and
// all the data; 10669 loses the last byte of the last checksum.
Bytes goodCellCut(std::size_t length) {
    Bytes cell = syntheticCellBytes(levelCell('1', 3, 1201));
    cell.resize(length);
    return cell;
}

void put(const TempDir& dir, const char* name, const Bytes& bytes) { writeFile(dir / name, bytes); }

// Overwrites the eight count characters at offset 47, four for lines and four for points, and
// leaves the data area alone. Eight characters are copied whatever the string's length, so counts
// must have at least that many.
void withCounts(const TempDir& dir, const char* name, const char* counts) {
    Bytes cell = syntheticCellBytes(levelCell('1', 3, 1201));
    std::copy(counts, counts + 8, cell.begin() + 47);
    writeFile(dir / name, cell);
}

// Four characters more than one path component may have. FailureCase keeps plain pointers from
// c_str(), so the string has to live as long as the tests do.
const std::string kNameTooLong = std::string(NAME_MAX, 'n') + ".dt1";

// Names and levels are judged before the disk is looked at: good.dt12 and good.dtX do not exist,
// yet they are refused for their name and level. Limits are tried one step beyond: 3602 points, or
// one byte missing from the headers or the data. A bad input or a refused level pair is reported
// with the input's path, a bad output with the output's.
INSTANTIATE_TEST_SUITE_P(
    Runs, FailedRun,
    ::testing::Values(
        FailureCase{"InputNameInvalid", nullptr, "good.dt12", "existing.dt2", "Input file is invalid!", "good.dt12"},
        FailureCase{"OutputNameInvalid", nullptr, "good.dt1", "out.D2", "Output file is invalid!", "out.D2"},
        FailureCase{"LevelPairRefused", nullptr, "good.dt1", "out.dt3", "Level 1 cannot be converted to Level 3!",
                    "good.dt1"},
        FailureCase{"UnknownLevelRefused", nullptr, "good.dtX", "existing.dt1",
                    "Level X cannot be converted to Level 1!", "good.dtX"},
        FailureCase{"DamagedInput",
                    [](const TempDir& d) {
                        Bytes cell = readFile(d / "good.dt1");
                        // Byte 100 lies among record 1's posts and the checksum is left as it was,
                        // so the record no longer verifies.
                        cell[3428 + 2414 + 100] ^= 0x10;
                        writeFile(d / "damaged.dt1", cell);
                    },
                    "damaged.dt1", "existing.dt2", "Input file is damaged!",
                    "damaged.dt1: 1 damaged record: record 1: checksum"},
        FailureCase{"Level1CellThinnedAsLevel2",
                    [](const TempDir& d) { writeSyntheticCell(d / "good.dt2", levelCell('1', 3, 1201)); }, "good.dt2",
                    "existing.dt1", "Input file is not a Level 2 cell!", "good.dt2"},
        FailureCase{"InputMissing", nullptr, "none.dt1", "existing.dt2", "Input file does not exist!", "none.dt1"},
        FailureCase{"InputIsAFolder", [](const TempDir& d) { ::mkdir((d / "folder.dt1").c_str(), 0755); }, "folder.dt1",
                    "existing.dt2", "Input file does not exist!", "folder.dt1"},
        FailureCase{"InputTooShortForHeader", [](const TempDir& d) { put(d, "short.dt1", goodCellCut(3427)); },
                    "short.dt1", "existing.dt2", "Input file is too short!", "short.dt1"},
        FailureCase{"InputEmpty", [](const TempDir& d) { put(d, "empty.dt1", {}); }, "empty.dt1", "existing.dt2",
                    "Input file is too short!", "empty.dt1"},
        FailureCase{"InputTooShortForDataArea",
                    [](const TempDir& d) { put(d, "short.dt1", goodCellCut(3428 + 3 * 2414 - 1)); }, "short.dt1",
                    "existing.dt2", "Input file is too short!", "short.dt1"},
        FailureCase{"CountsBlank", [](const TempDir& d) { withCounts(d, "bad.dt1", "        "); }, "bad.dt1",
                    "existing.dt2", "Input file is not a DTED cell!", "bad.dt1"},
        FailureCase{"CountsZero", [](const TempDir& d) { withCounts(d, "bad.dt1", "00001201"); }, "bad.dt1",
                    "existing.dt2", "Input file is not a DTED cell!", "bad.dt1"},
        FailureCase{"CountPast3601", [](const TempDir& d) { withCounts(d, "bad.dt1", "00033602"); }, "bad.dt1",
                    "existing.dt2", "Input file is not a DTED cell!", "bad.dt1"},
        FailureCase{"CountsLetters", [](const TempDir& d) { withCounts(d, "bad.dt1", "0003l201"); }, "bad.dt1",
                    "existing.dt2", "Input file is not a DTED cell!", "bad.dt1"},
        FailureCase{"Level1With1200Points",
                    [](const TempDir& d) {
                        // Counts and data agree with each other here, so what refuses the cell is
                        // the rule that a Level 1 line has 1201 points.
                        dted::SyntheticCell cell = levelCell('1', 3, 1200);
                        writeSyntheticCell(d / "odd.dt1", cell);
                    },
                    "odd.dt1", "existing.dt2", "Input file is not a Level 1 cell!", "odd.dt1"},
        FailureCase{"OutputFolderMissing", nullptr, "good.dt1", "missing/out.dt2", "File could not be opened",
                    "missing/out.dt2"},
        FailureCase{"OutputThroughARegularFile", nullptr, "good.dt1", "existing.dt2/out.dt2",
                    "File could not be opened", "existing.dt2/out.dt2"},
        FailureCase{"OutputIsAFolder", [](const TempDir& d) { ::mkdir((d / "folder.dt2").c_str(), 0755); }, "good.dt1",
                    "folder.dt2", "File could not be written", "folder.dt2"},
        FailureCase{"InputNameTooLong", nullptr, kNameTooLong.c_str(), "existing.dt2", "File could not be opened",
                    kNameTooLong.c_str()},
        FailureCase{"InputInALoopOfLinks", [](const TempDir& d) { ::symlink("loop.dt1", (d / "loop.dt1").c_str()); },
                    "loop.dt1", "existing.dt2", "File could not be opened", "loop.dt1"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// An output that cannot be opened names the part of its path that is wrong.
TEST(FailedRun, SystemFailuresGiveThePathAndTheReason) {
    TempDir dir;
    writeSyntheticCell(dir / "good.dt1", levelCell('1', 2, 1201));
    writeFile(dir / "notes.txt", {'n'});
    // Each pair is an output relative to the folder and the text that must follow its full path.
    // The third shows that the folder named is the output's direct parent, missing/deeper,
    // although missing itself is absent too.
    const std::pair<std::string, std::string> cases[] = {
        {"missing/out.dt2", ": folder " + (dir / "missing") + " does not exist"},
        {"notes.txt/out.dt2", ": " + (dir / "notes.txt") + " is not a folder"},
        {"missing/deeper/out.dt2", ": folder " + (dir / "missing/deeper") + " does not exist"}};
    for (const auto& [output, reason] : cases) {
        const auto outcome = run(dir / "good.dt1", dir / output);
        EXPECT_EQ(outcome.result.text(), "File could not be opened\n" + (dir / output) + reason);
    }
}

}  // namespace
