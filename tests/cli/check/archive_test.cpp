// Cells read in place inside archives of each kind by harlune-check,
// harlune-info and the batch harlune-convert: named under the archive, an
// archive searched as a folder named after it, also when met inside a
// folder; a damaged entry one failure while the rest go on, a name that
// climbs out of the archive refused and never written out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "cell_builder.h"
#include "dted/dted_levels.h"

namespace {

using namespace testing_support;

// Python's own archive modules make the archives, so that no archiving tool
// beyond the test machine's Python is needed.
const char* const kMakeArchives = R"(
import gzip, os, shutil, sys, tarfile, zipfile
os.chdir(sys.argv[1])
with tarfile.open("tiles.tar", "w") as t: t.add("tiles")
with tarfile.open("tiles.tar.gz", "w:gz") as t: t.add("tiles")
with zipfile.ZipFile("tiles.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for folder, _, names in sorted(os.walk("tiles")):
        for name in sorted(names): z.write(os.path.join(folder, name))
with open("tiles/e010/n45.dt0", "rb") as f, gzip.open("n45.dt0.gz", "wb") as g: shutil.copyfileobj(f, g)
with zipfile.ZipFile("escape.zip", "w") as z:
    z.write("tiles/e010/n45.dt0", "../n45.dt0")
    z.write("tiles/e011/n45.dt0", "e011/n45.dt0")
data = bytearray(open("tiles.zip", "rb").read())
data[3000:3100] = bytes(100)
open("damaged.zip", "wb").write(data)
os.makedirs("delivery/inner")
shutil.copy("tiles.zip", "delivery/inner/tiles.zip")
shutil.copy("n45.dt0.gz", "delivery/n45.dt0.gz")
)";

// gtest builds a new fixture object for each test, so each starts from its own scratch folder with
// freshly made cells and archives. Tests may therefore write beside them, as convert() does with
// out/ and convertedFromFile() with plain.dt1.
class Archives : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test's body from running, so no test goes on with half of its
    // archives.
    void SetUp() override {
        // Parents come first, because mkdir makes one level at a time.
        for (const char* folder : {"tiles", "tiles/e010", "tiles/e011"})
            ASSERT_EQ(::mkdir((dir / folder).c_str(), 0755), 0);
        dted::SyntheticCell cell;  // Level 0, whole and small
        cell.level = '0';
        cell.lonLines = cell.latPoints = dted::kPointsPerLine[0];
        // The expected lines below count 0 warnings, which voids in the terrain could upset.
        cell.voidPatch = false;
        writeSyntheticCell(dir / "tiles/e010/n45.dt0", cell);
        // One degree east of the first cell, so that the two share an edge and harlune-check has a
        // seam to compare.
        cell.originLonDegrees = 11;
        writeSyntheticCell(dir / "tiles/e011/n45.dt0", cell);
        // The script runs over several lines and holds quotes of its own, so it reaches the shell
        // as one quoted word; the scratch folder follows it as sys.argv[1]. Joining stderr to the
        // output puts a Python traceback into the failure message.
        const auto made = runCommand("python3 -c " + quoted(kMakeArchives) + " " + quoted(dir.path()) + " 2>&1");
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }

    // The archive is named by its path under the scratch folder, and the messages repeat that
    // path; expected texts for this helper therefore start with dir / ..., unlike those for
    // convert() and info().
    CommandResult check(const std::string& archive) {
        return runCommand(std::string(HARLUNE_CHECK) + " " + quoted(dir / archive) + " 2>&1");
    }

    // harlune-convert -o out --level N ARCHIVE, run in the scratch folder so
    // that its messages name the archive as given.
    CommandResult convert(const std::string& archive, int level = 1) {
        // The archive's name goes to the shell unquoted, so it must hold no blanks or shell
        // characters. Level 1 is the default because the fixture's cells are Level 0: the heights
        // are then really converted, where level 0 would make a same-level copy.
        return runCommand("cd " + quoted(dir.path()) + " && " + HARLUNE_CONVERT + " -o out -q --level " +
                          std::to_string(level) + " " + archive + " 2>&1");
    }

    // Left unquoted so that one string can name several inputs, as "tiles.zip delivery" does.
    CommandResult info(const std::string& inputs) {
        return runCommand("cd " + quoted(dir.path()) + " && " + HARLUNE_INFO + " --json " + inputs + " 2>&1");
    }

    // The Level 1 cell harlune-convert makes of a plain file, to compare with one made from an archive.
    Bytes convertedFromFile(const std::string& cell) {
        // One test may call this for several cells, and each call writes the same plain.dt1;
        // --force lets the later ones replace it. The result must be read before the next call.
        const auto run = runCommand(std::string(HARLUNE_CONVERT) + " " + quoted(dir / cell) + " " +
                                    quoted(dir / "plain.dt1") + " --force 2>&1");
        // ASSERT needs a function returning void, so a failed conversion is recorded here and the
        // read below still takes place.
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return readFile(dir / "plain.dt1");
    }

    TempDir dir;
};

TEST_F(Archives, EachKindIsReadInPlaceSeamsIncluded) {
    // The same tree in three containers must give the same report but for the archive's name, in
    // the same order of cells.
    for (const char* archive : {"tiles.tar", "tiles.tar.gz", "tiles.zip"}) {
        const auto run = check(archive);
        const std::string west = dir / archive + "/tiles/e010/n45.dt0";
        const std::string east = dir / archive + "/tiles/e011/n45.dt0";
        // Made-up terrain does not run on from one cell into the next: their
        // seam shows, and spoils both cells' verdicts.
        EXPECT_EQ(run.exitCode, 1) << run.output;
        // The whole output is compared, so an extra finding fails too. The one seam is reported
        // once, under the western cell, and is the run's 1 error; both cells then list it as a
        // seam beside 0 errors of their own, which makes 0 sound and 2 not.
        EXPECT_EQ(run.output, west + ": east edge with " + east +
                                  ": error seam: 121 of 121 posts differ: 121 heights up to 195 m apart; wants equal "
                                  "posts on the edge two neighbouring cells share\n" +
                                  west + ": 0 errors, 0 warnings, 1 seam that does not match\n" + east +
                                  ": 0 errors, 0 warnings, 1 seam that does not match\n2 cells checked: 0 sound, 2 "
                                  "not; 1 error, 0 warnings, 1 seam that does not match\n");
    }
    // A gzipped file holds a single entry, named after the archive without its .gz: n45.dt0.gz
    // gives n45.dt0.gz/n45.dt0.
    const auto gzipped = check("n45.dt0.gz");
    EXPECT_EQ(gzipped.exitCode, 0) << gzipped.output;
    // rfind from position 0 can match at the very start alone, so this asks whether the output
    // begins with the line; the summary after it is left open.
    EXPECT_EQ(gzipped.output.rfind(dir / "n45.dt0.gz/n45.dt0: sound\n", 0), 0u) << gzipped.output;
}

TEST_F(Archives, DamagedEntryFailsAloneAndTheRestGoOn) {
    // The script blanks 100 bytes of tiles.zip from byte 3000 on. Files were added in sorted
    // order, so the damage falls in the first entry, e010, and leaves e011 and the directory at
    // the zip's end whole.
    const auto run = check("damaged.zip");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // The text stops before the reason, so its wording is not tied down here.
    EXPECT_NE(run.output.find(dir / "damaged.zip/tiles/e010/n45.dt0: file: error unreadable: "), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(dir / "damaged.zip/tiles/e011/n45.dt0: sound\n"), std::string::npos) << run.output;
}

TEST_F(Archives, NameClimbingOutIsRefused) {
    // The climbing name stands first in the zip and the harmless one second, so finding e011 below
    // also shows that reading goes on past a refusal.
    const auto run = check("escape.zip");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(dir / "escape.zip/../n45.dt0: file: error unreadable: the name leads out of the "
                                    "archive's folder"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(dir / "escape.zip/e011/n45.dt0: sound\n"), std::string::npos) << run.output;
}

// One input for harlune-convert and all the outputs wanted from it.
struct ConvertedCase {
    const char* archive;
    std::vector<std::string> outputs;  // under out/, each from the plain cell of the same e0NN folder
};

void PrintTo(const ConvertedCase& c, std::ostream* os) { *os << c.archive; }

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test beside the one from Archives and make the class ambiguous.
class ArchiveConversion : public Archives, public ::testing::WithParamInterface<ConvertedCase> {};

TEST_P(ArchiveConversion, WritesEachCellUnderTheArchivesFolderAsFromAFile) {
    const ConvertedCase& c = GetParam();
    const auto run = convert(c.archive);
    // Fatal, since without a finished conversion each comparison below would fail for the same
    // reason.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const auto& output : c.outputs) {
        // Outputs that name no e0NN folder, such as n45.dt1 from n45.dt0.gz, fall to e010: that is
        // the cell the script gzips.
        const std::string folder = output.find("e011") != std::string::npos ? "e011" : "e010";
        // The plain file's conversion serves as the reference, so this shows that reading from an
        // archive changes nothing in the result, not that the conversion itself is right.
        EXPECT_EQ(readFile(dir / ("out/" + output)), convertedFromFile("tiles/" + folder + "/n45.dt0")) << output;
    }
}

// In tiles/tiles/e010 the first folder is the archive's name without its extension and the second
// is the entry's own. A single gzipped cell gets no folder of its own. For a searched folder, the
// path from that folder down to the archive is kept in front: delivery/inner/tiles/tiles/e010.
INSTANTIATE_TEST_SUITE_P(
    EachKind, ArchiveConversion,
    ::testing::Values(ConvertedCase{"tiles.zip", {"tiles/tiles/e010/n45.dt1", "tiles/tiles/e011/n45.dt1"}},
                      ConvertedCase{"tiles.tar", {"tiles/tiles/e010/n45.dt1", "tiles/tiles/e011/n45.dt1"}},
                      ConvertedCase{"tiles.tar.gz", {"tiles/tiles/e010/n45.dt1", "tiles/tiles/e011/n45.dt1"}},
                      ConvertedCase{"n45.dt0.gz", {"n45.dt1"}},
                      ConvertedCase{"delivery",
                                    {"delivery/n45.dt1", "delivery/inner/tiles/tiles/e010/n45.dt1",
                                     "delivery/inner/tiles/tiles/e011/n45.dt1"}}));

// Source and target are both Level 0, so the output can be held against the original input file
// rather than against a second conversion.
TEST_F(Archives, SameLevelCopyFromAnArchiveIsTheCellByteForByte) {
    const auto run = convert("tiles.tar.gz", 0);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(readFile(dir / "out/tiles/tiles/e011/n45.dt0"), readFile(dir / "tiles/e011/n45.dt0"));
}

// An archive with one entry that must fail, and what must still come out of the rest.
struct RefusedCase {
    const char* archive;
    std::string failure;         // the failing entry and its message
    // Empty when the archive holds nothing else to convert.
    std::string written;         // the entry converted all the same, under out/
    const char* make = nullptr;  // Python that makes the archive, when the fixture has not
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.archive; }

// Combines the fixture and its parameter in the same way as ArchiveConversion.
class ArchiveRefusal : public Archives, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ArchiveRefusal, FailsThatEntryAloneAndNothingLeavesTheOutputFolder) {
    const RefusedCase& c = GetParam();
    if (c.make) {
        ASSERT_EQ(runCommand("cd " + quoted(dir.path()) + " && python3 -c " + quoted(c.make)).exitCode, 0);
    }
    // Taken after the archive is made, so that the archive itself counts as already there. "out"
    // is added because the run is expected to create it, even for huge.dt2.gz, which yields no
    // cell.
    std::vector<std::string> before = dir.entries();
    before.push_back("out");
    const auto run = convert(c.archive);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(c.failure), std::string::npos) << run.output;
    if (!c.written.empty()) {
        // Asks for some content, not for the right bytes; ArchiveConversion compares those.
        EXPECT_FALSE(readFile(dir / ("out/" + c.written)).empty()) << run.output;
    }
    // "out" was appended at the end, and the comparison with entries() depends on order.
    std::sort(before.begin(), before.end());
    EXPECT_EQ(dir.entries(), before);
}

// The huge entry is 27 << 20 = 28311552 zero bytes. A full Level 2 cell of 3601 lines by 3601
// posts takes 25981042 bytes, so the entry is over the limit while its archive stays small.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveRefusal,
    ::testing::Values(
        RefusedCase{"damaged.zip", "damaged.zip/tiles/e010/n45.dt0: Archive entry could not be read\n",
                    "damaged/tiles/e011/n45.dt1"},
        RefusedCase{"escape.zip",
                    "escape.zip/../n45.dt0: Archive entry refused\n    the name leads out of the archive's folder\n",
                    "escape/e011/n45.dt1"},
        RefusedCase{"huge.dt2.gz",
                    "huge.dt2.gz/huge.dt2: Archive entry could not be read\n    the entry is longer than any DTED "
                    "cell\n",
                    "", "import gzip\nwith gzip.open('huge.dt2.gz', 'wb', 1) as g: g.write(bytes(27 << 20))"}));

// Every file under the scratch folder, by its path there.
std::vector<std::string> allFiles(const std::string& root) {
    // The walk returns folders as well as files, so a stray empty folder would show in a
    // comparison too.
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        found.push_back(std::filesystem::relative(entry.path(), root).string());
    }
    // The order of a directory walk is unspecified; two listings can be compared only once sorted.
    std::sort(found.begin(), found.end());
    return found;
}

// Searched as a folder named after it, an archive whose name is dots and an
// extension would put its cells in the output folder's parent.
class DotsArchive : public Archives, public ::testing::WithParamInterface<const char*> {};

TEST_P(DotsArchive, IsRefusedAndNothingIsWrittenOutsideTheOutputFolder) {
    const std::string archive = GetParam();
    // Makes one archive of each kind under a plain name, then copies the wanted kind to the dotted
    // one. The extension starts one character before the first that is no dot: in "...zip" that is
    // index 3 - 1 = 2, giving ".zip" and so dots.zip as the source.
    const std::string make =
        "import shutil, tarfile, zipfile\n"
        "with tarfile.open('dots.tar', 'w') as t: t.add('tiles/e010', 'e010')\n"
        "with tarfile.open('dots.tgz', 'w:gz') as t: t.add('tiles/e010', 'e010')\n"
        "with zipfile.ZipFile('dots.zip', 'w') as z: z.write('tiles/e010/n45.dt0', 'e010/n45.dt0')\n"
        "shutil.copy('dots" +
        archive.substr(archive.find_first_not_of('.') - 1) + "', '" + archive + "')\n";
    ASSERT_EQ(runCommand("cd " + quoted(dir.path()) + " && python3 -c " + quoted(make) + " 2>&1").exitCode, 0);
    // out and pics exist before the listing is taken, so out/x and pics/x have a parent, and a
    // cell put one folder too high would land inside the listed tree.
    ASSERT_EQ(::mkdir((dir / "out").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "pics").c_str(), 0755), 0);
    const std::vector<std::string> before = allFiles(dir.path());
    const std::string refusal = "Archive refused: its name gives its cells no folder of their own\n";
    // Both programs derive folders from an archive's name, one for cells and one for pictures, and
    // must refuse it with the same words.
    for (const std::string& program :
         {std::string(HARLUNE_CONVERT) + " -o out/x --level 1 ", std::string(HARLUNE_INFO) + " --png-dir pics/x "}) {
        const auto run = runCommand("cd " + quoted(dir.path()) + " && " + program + quoted(archive) + " 2>&1");
        EXPECT_NE(run.exitCode, 0) << program << run.output;
        EXPECT_NE(run.output.find(refusal), std::string::npos) << program << run.output;
    }
    // Stricter than the test's name: not even out/x or pics/x may have been created.
    EXPECT_EQ(allFiles(dir.path()), before);
}

// Without their extension the first three names leave "..", the parent folder, and the last leaves
// ".", the output folder itself.
INSTANTIATE_TEST_SUITE_P(EachKind, DotsArchive, ::testing::Values("...zip", "...tar", "...tgz", "..zip"));

// Inputs that would never end, or never begin: each is one failure that
// names it, and the program goes on to its end (timeout ends a hang as a
// failure rather than a stuck run).
struct EndlessCase {
    const char* setup;    // shell, in the scratch folder
    const char* program;  // check, convert or info
    const char* input;
    const char* why;
};

void PrintTo(const EndlessCase& c, std::ostream* os) { *os << c.program << " " << c.input; }

class EndlessInput : public Archives, public ::testing::WithParamInterface<EndlessCase> {};

TEST_P(EndlessInput, IsRefusedWithoutWaitingOrReadingWithoutEnd) {
    const EndlessCase& c = GetParam();
    ASSERT_EQ(runCommand("cd " + quoted(dir.path()) + " && " + c.setup + " 2>&1").exitCode, 0);
    // The case's program is looked up with at(), which throws on a name missing here, so a
    // mistyped case fails instead of running nothing.
    const std::map<std::string, std::string> programs = {
        {"check", std::string(HARLUNE_CHECK)},
        {"convert", std::string(HARLUNE_CONVERT) + " -o out --level 1"},
        {"info", std::string(HARLUNE_INFO)}};
    // timeout ends an overlong run with status 124, so a hang fails the check for 1 below. The
    // input goes unquoted and must be a plain word.
    const auto run =
        runCommand("cd " + quoted(dir.path()) + " && timeout 60 " + programs.at(c.program) + " " + c.input + " 2>&1");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(c.why), std::string::npos) << run.output;
}

// /dev/zero has no end, and opening a FIFO for reading blocks until some writer opens it. The
// links show that the target's type counts, not the link's name. The zip is a regular file whose
// 27 MiB of zeros pack small, so there the limit has to act on the unpacked entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndlessInput,
    ::testing::Values(
        EndlessCase{"ln -s /dev/zero zero.dt1", "check", "zero.dt1", "the file is longer than any DTED cell"},
        EndlessCase{"ln -s /dev/zero zero.dt1.gz", "check", "zero.dt1.gz", "the archive is not a regular file"},
        EndlessCase{"ln -s /dev/zero zero.dt1.gz", "convert", "zero.dt1.gz", "the archive is not a regular file"},
        EndlessCase{"mkfifo pipe.zip", "check", "pipe.zip", "the archive is not a regular file"},
        EndlessCase{"mkfifo pipe.zip", "convert", "pipe.zip", "the archive is not a regular file"},
        EndlessCase{"mkfifo pipe.zip", "info", "pipe.zip", "the archive is not a regular file"},
        EndlessCase{"python3 -c \"import zipfile\n"
                    "with zipfile.ZipFile('bomb.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                    "    z.writestr('n45.dt2', bytes(27 << 20))\"",
                    "check", "bomb.zip", "the entry is longer than any DTED cell"}));

TEST_F(Archives, AGzippedFileThatIsNoCellIsPassedOverInAFolder) {
    // The stray folder holds one real cell beside the gzipped note, so the search has something to
    // find and can succeed.
    ASSERT_EQ(runCommand("cd " + quoted(dir.path()) +
                         " && mkdir stray && cp n45.dt0.gz stray/ && echo notes | gzip > stray/readme.txt.gz")
                  .exitCode,
              0);
    const auto checked = check("stray");
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
    // Passed over means without a word: no warning may name the file either.
    EXPECT_EQ(checked.output.find("readme"), std::string::npos) << checked.output;
    const auto converted = convert("stray");
    EXPECT_EQ(converted.exitCode, 0) << converted.output;
    // The same file named outright is a failure, because the user asked for it and it holds no
    // cell.
    const auto named = check("stray/readme.txt.gz");
    EXPECT_EQ(named.exitCode, 1) << named.output;
    EXPECT_NE(named.output.find("No file with the extension DT0, DT1 or DT2 found"), std::string::npos) << named.output;
}

TEST_F(Archives, InfoSummarisesCellsInsideArchivesAndFoldersOfThem) {
    // Two inputs in one run: an archive named directly, and a folder with archives at two depths.
    const auto run = info("tiles.zip delivery");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* path : {"tiles.zip/tiles/e010/n45.dt0", "tiles.zip/tiles/e011/n45.dt0",
                             "delivery/n45.dt0.gz/n45.dt0", "delivery/inner/tiles.zip/tiles/e011/n45.dt0"}) {
        // The cells that harlune-check calls not sound over their seam are sound here, and the run
        // exits with 0: this summary takes each cell by itself.
        EXPECT_NE(run.output.find("{\"path\":\"" + std::string(path) + "\",\"readable\":true,\"sound\":true"),
                  std::string::npos)
            << path << "\n"
            << run.output;
    }
    // An unreadable entry still gets its own record, with an error in place of a verdict, and
    // turns the exit status to 1.
    const auto damaged = info("damaged.zip");
    EXPECT_EQ(damaged.exitCode, 1) << damaged.output;
    EXPECT_NE(damaged.output.find("{\"path\":\"damaged.zip/tiles/e010/n45.dt0\",\"readable\":false,\"error\":"
                                  "\"Archive entry could not be read\""),
              std::string::npos)
        << damaged.output;
    EXPECT_NE(damaged.output.find("{\"path\":\"damaged.zip/tiles/e011/n45.dt0\",\"readable\":true"), std::string::npos)
        << damaged.output;
}

TEST_F(Archives, CheckLooksIntoArchivesInsideFolders) {
    const auto run = check("delivery");
    // The gzipped cell is the same one as tiles/e010 inside the zip, yet it is sound while its
    // twin is charged with the seam to e011. The exit status is not looked at.
    for (const char* path :
         {"delivery/n45.dt0.gz/n45.dt0: sound\n",
          "delivery/inner/tiles.zip/tiles/e010/n45.dt0: 0 errors, 0 warnings, 1 seam that does not match\n"})
        EXPECT_NE(run.output.find(dir / path), std::string::npos) << run.output;
}

}  // namespace
