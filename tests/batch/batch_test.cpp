// harlune-convert -o OUTDIR: which files a batch takes, where their cells
// land, how failures and existing outputs are reported, what it shows.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <regex>

#include "batch_helpers.h"
#include "cell_builder.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// A collection as users keep one, folders of longitude holding a cell per
// latitude, with things beside the cells that are not cells or not what their
// names say.
class CellTree : public ::testing::Test {
protected:
    // Seven files here carry a cell extension: n45, N46, n47 and n50 convert, while n48, n49 and
    // notes.dt1 fail. The counts in the tests below rest on this, such as "4 converted, 3 failed",
    // so a cell added here changes several expected reports.
    void SetUp() override {
        for (const char* folder : {"e010", "e011/deep", "e012", "docs"}) fs::create_directories(tree / folder);
        writeSyntheticCell(in("e010/n45.dt1"), smallCell(45));
        writeSyntheticCell(in("e010/N46.DT1"), smallCell(46));
        writeSyntheticCell(in("e011/deep/n47.Dt1"), smallCell(47));
        // Level 2 counts under a Level 2 name succeed. The next cell has the same counts under
        // .dt1 and must be refused with a hint to rename it.
        writeSyntheticCell(in("e012/n50.DT2"), smallCell(50, '2', 3601));
        writeSyntheticCell(in("e012/n48.dt1"), smallCell(48, '2', 3601));
        Bytes cut = syntheticCellBytes(smallCell(49));
        // The header still describes the whole cell, so the missing 100 bytes must show up as a
        // file that is too short.
        cut.resize(cut.size() - 100);
        writeFile(in("e012/n49.dt1"), cut);
        // The extension alone makes this a candidate; it has to be opened before it can be
        // refused.
        writeFile(in("notes.dt1"), Bytes(4000, 'x'));
        // No extension of a cell, so this file is passed over in silence, and docs serves as the
        // folder in which nothing is found.
        writeFile(in("docs/readme.txt"), Bytes(10, 'x'));
    }

    // Gives the path in the spelling passed to the converter, which the expected reports repeat
    // character for character.
    std::string in(const std::string& relative) const { return tree / relative; }
    // Where the tree's cells go under OUTDIR when the tree is the INPUT.
    std::string under(const std::string& relative) const {
        // A folder named as INPUT keeps its last name below OUTDIR, so a tree in /tmp/abc puts n45
        // at abc/e010/n45.dt2.
        return fs::path(tree.path()).filename().string() + "/" + relative;
    }

    // The files under OUTDIR must be exactly these outputs, each the cell its
    // input gives when converted alone.
    void expectOutputs(const std::map<std::string, std::string>& inputOf) const {
        // The map sorts the expected names by byte value, so N46 comes before n45. The names are
        // asserted first because files.at() below would throw on a missing one.
        const auto files = filesUnder(out.path());
        std::vector<std::string> expectedNames;
        for (const auto& cell : inputOf) expectedNames.push_back(cell.first);
        ASSERT_EQ(namesOf(files), expectedNames);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing the bytes of two whole
        // cells; the name is enough to find it.
        for (const auto& [name, input] : inputOf) EXPECT_TRUE(files.at(name) == convertedAlone(input)) << name;
    }

    TempDir tree;
    TempDir out;
};

// Failures do not stop the batch: the good cells are all written and the exit code is still 1.
// Only the level digit of an extension changes, so .Dt1 becomes .Dt2.
TEST_F(CellTree, ConvertsEveryCellToItsRelativePathAndReportsEachFailure) {
    const auto result = runConverter("-o " + quoted(out.path()) + " " + quoted(tree.path()));
    EXPECT_EQ(result.exitCode, 1);
    expectOutputs({{under("e010/N46.DT2"), in("e010/N46.DT1")},
                   {under("e010/n45.dt2"), in("e010/n45.dt1")},
                   {under("e011/deep/n47.Dt2"), in("e011/deep/n47.Dt1")},
                   {under("e012/n50.DT2"), in("e012/n50.DT2")}});
    // The whole text is compared, so the order of the failures counts too: by path, with the
    // summary last. A failure that has details carries them on a second line indented by four
    // spaces.
    EXPECT_EQ(result.output, in("e012/n48.dt1") + ": Input file is not a Level 1 cell!\n    " + in("e012/n48.dt1") +
                                 ": \"0003\" longitude lines of \"3601\" points; its header says DTED2: name it .dt2\n" +
                                 in("e012/n49.dt1") + ": Input file is too short!\n" +     //
                                 in("notes.dt1") + ": Input file is not a DTED cell!\n" +  //
                                 "4 converted, 3 failed\n");
}

// A file named directly drops its folders, so e010/N46.DT1 lands at N46.DT2, while a folder named
// directly keeps its own name and everything below it.
TEST_F(CellTree, FilesAndFoldersNamedDirectlyGoToOutdirUnderTheirOwnName) {
    const auto result =
        runConverter("-o " + quoted(out.path()) + " " + quoted(in("e010/N46.DT1")) + " " + quoted(in("e011")));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "2 converted, 0 failed\n");
    expectOutputs({{"N46.DT2", in("e010/N46.DT1")}, {"e011/deep/n47.Dt2", in("e011/deep/n47.Dt1")}});
}

TEST_F(CellTree, ReplacesAnExistingOutputOnlyWithForce) {
    fs::create_directories(out / "e010");
    // Three bytes stand where n45.dt1 would be written, so a replaced file is easy to tell from a
    // kept one.
    writeFile(out / "e010/n45.dt2", {'o', 'l', 'd'});
    const std::string arguments = "-o " + quoted(out.path()) + " " + quoted(in("e010"));

    const auto kept = runConverter(arguments);
    EXPECT_EQ(kept.exitCode, 1);
    EXPECT_EQ(kept.output, in("e010/n45.dt1") + ": Output file exists; use --force to replace it\n    " +
                               (out / "e010/n45.dt2") + "\n1 converted, 1 failed\n");
    // The refusal must leave the old bytes as they were, while the other cell of the same folder
    // is still converted.
    EXPECT_EQ(readFile(out / "e010/n45.dt2"), (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(readFile(out / "e010/N46.DT2") == convertedAlone(in("e010/N46.DT1")));

    // N46.DT2 now exists as well, from the first run, so --force has two outputs to replace and
    // both count as converted.
    const auto replaced = runConverter("--force " + arguments);
    EXPECT_EQ(replaced.exitCode, 0) << replaced.output;
    EXPECT_EQ(replaced.output, "2 converted, 0 failed\n");
    expectOutputs({{"e010/N46.DT2", in("e010/N46.DT1")}, {"e010/n45.dt2", in("e010/n45.dt1")}});
}

TEST_F(CellTree, OneWorkerAndTwoGiveTheSameCellsAndTheSameReport) {
    fs::create_directories(tree / "e013");
    // Eight more cells, n30 to n37, give two workers enough to do at once.
    for (int lat = 30; lat < 38; ++lat) writeSyntheticCell(in("e013/n" + std::to_string(lat) + ".dt1"), smallCell(lat));
    // Each run needs an empty folder of its own, since outputs left by the first would make the
    // second fail on existing files.
    TempDir alone;
    TempDir paired;
    const auto one = runConverter("-j 1 -o " + quoted(alone.path()) + " " + quoted(tree.path()));
    const auto two = runConverter("-j 2 -o " + quoted(paired.path()) + " " + quoted(tree.path()));
    EXPECT_EQ(one.exitCode, 1);
    EXPECT_EQ(two.exitCode, 1);
    // Two workers may finish cells in another order than one, yet the failures must be reported in
    // the same order.
    EXPECT_EQ(one.output, two.output);
    const auto first = filesUnder(alone.path());
    const auto second = filesUnder(paired.path());
    // Four cells of the common tree convert and the eight added here do too, which makes 12.
    EXPECT_EQ(first.size(), 12u);
    EXPECT_EQ(namesOf(first), namesOf(second));
    // Names were compared just above for a readable failure; this compares the bytes as well.
    EXPECT_TRUE(first == second);
}

// Runs the batch with stdout and stderr apart.
struct SplitOutput {
    int exitCode;
    std::string out;
    std::string err;
};

// The redirection sits inside the parentheses, so stderr has gone to its own file before anything
// outside could join it to stdout. That leaves result.output with stdout alone.
SplitOutput runConverterApart(const std::string& arguments) {
    TempDir scratch;
    const auto result =
        runCommand("(" + std::string(HARLUNE_CONVERT) + " " + arguments + " 2>" + quoted(scratch / "stderr") + ")");
    const Bytes err = readFile(scratch / "stderr");
    return {result.exitCode, result.output, std::string(err.begin(), err.end())};
}

// With one worker each "started" line is followed by the outcome of the same cell, which lets the
// test compare stdout as a whole.
TEST_F(CellTree, ProgressLinesTellEveryEventOnStdoutWithTheSummaryOnStderr) {
    // Fields are separated by tabs, so a tab within a name would split it. The expected lines show
    // it written as a backslash and a t.
    writeSyntheticCell(in("e011/tab\tname.dt1"), smallCell(44));
    // The target is relative to the folder holding the link, so it leads to e010 of the tree.
    // Following it would convert those cells twice.
    fs::create_directory_symlink("e010", tree / "link");
    fs::create_directories(out / under("e010"));
    // With --skip-existing this output gives a "skipped" line and no "started" line before it.
    writeFile(out / under("e010/N46.DT2"), {'o', 'l', 'd'});
    // Naming the tree twice makes the second one fail as a whole, and docs fails for holding no
    // cell; both are reported before the first cell starts.
    const auto result = runConverterApart("-j 1 --skip-existing --progress-lines -o " + quoted(out.path()) + " " +
                                          quoted(tree.path()) + " " + quoted(tree.path()) + " " + quoted(in("docs")));
    EXPECT_EQ(result.exitCode, 1);
    std::string expected;
    for (const std::string& line : {
             // The total is the eight candidate files of the tree plus the two failed inputs,
             // which equals 4 converted, 1 skipped and 5 failed. The link is not counted. This
             // element is spelled as a std::string because all elements of the braced list must
             // have one type.
             std::string("total\t10"),
             "note\t" + in("link") + "\tLinked folder not followed",
             "failed\t" + tree.path() + "\tAnother input goes to the same folder\t" +
                 (out / fs::path(tree.path()).filename().string()) + " (from " + tree.path() + ")",
             "failed\t" + in("docs") + "\tNo file with the extension DT0, DT1 or DT2 found\t",
             "skipped\t" + (out / under("e010/N46.DT2")),
             "started\t" + in("e010/n45.dt1"),
             "converted\t" + (out / under("e010/n45.dt2")),
             "started\t" + in("e011/deep/n47.Dt1"),
             "converted\t" + (out / under("e011/deep/n47.Dt2")),
             "started\t" + in("e011/tab\\tname.dt1"),
             "converted\t" + (out / under("e011/tab\\tname.dt2")),
             "started\t" + in("e012/n48.dt1"),
             "failed\t" + in("e012/n48.dt1") + "\tInput file is not a Level 1 cell!\t" + in("e012/n48.dt1") +
                 ": \"0003\" longitude lines of \"3601\" points; its header says DTED2: name it .dt2",
             "started\t" + in("e012/n49.dt1"),
             "failed\t" + in("e012/n49.dt1") + "\tInput file is too short!\t",
             "started\t" + in("e012/n50.DT2"),
             "converted\t" + (out / under("e012/n50.DT2")),
             "started\t" + in("notes.dt1"),
             "failed\t" + in("notes.dt1") + "\tInput file is not a DTED cell!\t",
         }) {
        expected += line + "\n";
    }
    EXPECT_EQ(result.out, expected);
    // Searched for rather than compared, as stderr may hold other lines; the leading newline
    // requires the summary to start a line of its own.
    EXPECT_NE(result.err.find("\n4 converted, 1 skipped, 5 failed, 1 linked folder not followed\n"), std::string::npos)
        << result.err;
}

// The level is a digit character, used both as the value of --level and as the last character of
// the expected names. The outputs must be listed in byte order, capitals first, to match the
// listing of the folder.
struct LevelCase {
    char level;
    std::vector<std::pair<std::string, char>> cells;  // name and the level of its counts
    std::vector<std::string> outputs;                 // in name order
};

// GoogleTest finds this by argument type and uses it to describe a failing case, instead of
// dumping the bytes of the struct.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << "--level " << c.level; }

class BatchLevels : public ::testing::TestWithParam<LevelCase> {};

// Cells already at the level asked for are copied byte for byte, the others
// converted as a single run would.
TEST_P(BatchLevels, FindEveryLevelInAnyCaseAndNameOutputsByTheLevelAsked) {
    const LevelCase& c = GetParam();
    TempDir tree;
    TempDir out;
    // Indexed by the level digit, so '2' - '0' picks 3601 points.
    const int pointsOf[] = {121, 1201, 3601};
    // Each cell is built for latitude 45 even when its name says N46 or s01, so the name need not
    // agree with the contents.
    for (const auto& [name, level] : c.cells)
        writeSyntheticCell(tree / name, smallCell(45, level, pointsOf[level - '0']));
    // Naming the folder as "." stands for its contents, so the outputs land directly in OUTDIR
    // with no folder name in front.
    const auto result =
        runConverter(std::string("--level ") + c.level + " -o " + quoted(out.path()) + " " + quoted(tree / "."));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const auto files = filesUnder(out.path());
    ASSERT_EQ(namesOf(files), c.outputs);
    for (const auto& [name, level] : c.cells) {
        std::string output = name;
        // Replacing just the last character keeps the letter case: n45.dt1 at level 2 is expected
        // as n45.dt2, and n45.dT1 at level 1 keeps its name.
        output.back() = c.level;
        const Bytes expected = level == c.level ? readFile(tree / name) : convertedAlone(tree / name, c.level);
        EXPECT_TRUE(files.at(output) == expected) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Batch, BatchLevels,
                         ::testing::Values(LevelCase{'2', {{"n45.dt1", '1'}, {"N46.DT2", '2'}}, {"N46.DT2", "n45.dt2"}},
                                           LevelCase{'1', {{"n45.dT1", '1'}}, {"n45.dT1"}},
                                           LevelCase{'0', {{"s01.Dt0", '0'}}, {"s01.Dt0"}}));

// The last of the inputs is the one that must fail; those before it may succeed, as in the case of
// two inputs for one output.
struct ProblemCase {
    const char* name;
    std::vector<std::string> inputs;  // relative to the tree
    std::string outputFolder;         // relative to OUTDIR
    std::string firstLine;            // what the report says, after the input's path
    std::string summary;
};

void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }

// CellTree already derives from Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base and make its members ambiguous.
class BatchProblems : public CellTree, public ::testing::WithParamInterface<ProblemCase> {};

TEST_P(BatchProblems, AreReportedWithTheirPathAndExitOne) {
    const ProblemCase& c = GetParam();
    // A plain file in the way makes it impossible to create file/level2 as a folder.
    writeFile(out / "file", {'x'});
    std::string arguments = "-o " + quoted(out / c.outputFolder);
    for (const auto& input : c.inputs) arguments += " " + quoted(in(input));
    const auto result = runConverter(arguments);
    EXPECT_EQ(result.exitCode, 1);
    // rfind with position 0 matches at the start only, so the failure must open the report; inputs
    // converted before it leave no line there.
    EXPECT_EQ(result.output.rfind(in(c.inputs.back()) + ": " + c.firstLine + "\n", 0), 0u) << result.output;
    EXPECT_NE(result.output.find("\n" + c.summary + "\n"), std::string::npos) << result.output;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BatchProblems,
    ::testing::Values(
        ProblemCase{"missing file", {"none.dt1"}, "level2", "Input file does not exist!", "0 converted, 1 failed"},
        ProblemCase{"folder without cells",
                    {"docs"},
                    "level2",
                    "No file with the extension DT0, DT1 or DT2 found",
                    "0 converted, 1 failed"},
        ProblemCase{"two inputs for one output",
                    {"e010/n45.dt1", "e010/n45.dt1"},
                    "level2",
                    "Another input is converted to the same output",
                    "1 converted, 1 failed"},
        ProblemCase{"output folder blocked by a file",
                    {"e010/n45.dt1"},
                    "file/level2",
                    "Folder could not be created",
                    "0 converted, 1 failed"}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Test names may hold only letters, digits and underscores, so "missing file" becomes
        // missing_file. The cast is needed because isalnum is undefined for negative char values.
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// None of the files named here is created. The arguments must be refused before any input is
// looked at, with exit code 2 rather than the 1 of a failed cell.
TEST(BatchUsage, ErrorsExitTwoWithTheErrorAndWhereTheHelpIs) {
    for (const char* arguments :
         {"-o", "-o out", "-j 0 -o out a.dt1", "-j two -o out a.dt1", "-j 2 a.dt1 b.dt2", "-o a -o b c.dt1",
          "-o out --frobnicate a.dt1", "--level 3 -o out a.dt1", "--level=x -o out a.dt1", "-o out a.dt1 --level",
          "--level 1 a.dt1 b.dt1", "--progress-lines a.dt1 b.dt2", "--skip-existing a.dt1 b.dt2",
          "--force --skip-existing -o out a.dt1"}) {
        const auto result = runConverter(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments;
        const std::string tryHelp = "\nTry 'harlune-convert --help'.\n";
        EXPECT_EQ(result.output.rfind("harlune-convert: ", 0), 0u) << arguments;
        // tryHelp starts with a newline, so the first newline of the output has to be that one,
        // which keeps the error itself to a single line.
        EXPECT_EQ(result.output.find('\n'), result.output.size() - tryHelp.size()) << result.output;
        EXPECT_EQ(result.output.substr(result.output.size() - tryHelp.size()), tryHelp) << result.output;
    }
}

TEST(BatchUsage, HelpShowsBothFormsWithExamples) {
    const auto help = runConverter("--help");
    EXPECT_EQ(help.exitCode, 0);
    // These are matched verbatim, so a change to the usage lines or examples of the help has to be
    // made here too.
    for (const char* text :
         {"harlune-convert [--force] [--accept-damaged] [--sync] [-q] INPUT OUTPUT",
          "harlune-convert -o OUTDIR [--level N] [-j N] [--force | --skip-existing]",
          "harlune-convert e010/n45.dt1 n45.dt2", "harlune-convert -o level2 dted",
          "harlune-convert -o level1 --level 1 .", "harlune-convert -o level2 --skip-existing dted"}) {
        EXPECT_NE(help.output.find(text), std::string::npos) << text;
    }
}

struct ProgressCase {
    bool terminal;
    int columns;  // of the terminal; 0 leaves it as `script` makes it
    // Goes into the command unquoted, so an empty string adds no argument.
    const char* options;
    const char* lastDrawn;  // the progress line at the end, times as M:SS; empty when there is none
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << (c.terminal ? "terminal" : "pipe") << " of " << c.columns << " columns '" << c.options << "'";
}

// What was drawn between carriage returns, without the erase-to-end codes,
// with every time shown as M:SS.
std::vector<std::string> drawnLines(const std::string& output) {
    std::vector<std::string> lines;
    // Text before the first carriage return was not drawn over, so it is left out.
    std::size_t start = output.find('\r');
    while (start != std::string::npos) {
        const std::size_t end = output.find_first_of("\r\n", start + 1);
        // A piece ends at the next carriage return, newline or end of output. For "\r1/2\r2/2\r\n"
        // the pieces are 1/2, 2/2 and an empty one, which is dropped below.
        std::string line = output.substr(start + 1, end == std::string::npos ? end : end - start - 1);
        if (const auto erase = line.find("\033[K"); erase != std::string::npos) line.erase(erase);
        // Real times differ from run to run, so 0:07 becomes M:SS and the expected lines can be
        // fixed text.
        if (!line.empty()) lines.push_back(std::regex_replace(line, std::regex("[0-9]+:[0-9][0-9]"), "M:SS"));
        start = output.find('\r', start + 1);
    }
    return lines;
}

class ProgressLine : public CellTree, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressLine, IsShownOnlyOnATerminalWithoutQAndFitsItsWidth) {
    const ProgressCase& c = GetParam();
    std::string command =
        std::string(HARLUNE_CONVERT) + " " + c.options + " -o " + quoted(out.path()) + " " + quoted(in("e010"));
    // The width is set in the same command as the conversion, so it applies to the terminal the
    // converter then finds.
    if (c.columns > 0) command = "stty cols " + std::to_string(c.columns) + "; " + command;
    // script runs the command on a terminal of its own, and -e passes on its exit status for the
    // check below. quoted is qualified because command is a non-const string, for which
    // std::quoted would be the better match where <iomanip> is included.
    const auto result =
        runCommand(c.terminal ? "script -qec " + testing_support::quoted(command) + " /dev/null" : command);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const auto drawn = drawnLines(result.output);
    EXPECT_EQ(drawn.empty() ? "" : drawn.back(), c.lastDrawn) << result.output;
    if (c.columns > 0) {
        // Strictly less, so the last column stays free. At 32 columns the form with only the time
        // left takes 30 characters, while the one with the elapsed time would take 44.
        for (const auto& line : drawn) EXPECT_LT(line.size(), static_cast<std::size_t>(c.columns)) << line;
    }
    // The summary appears in every case, even with -q or --progress-lines.
    EXPECT_NE(result.output.find("2 converted, 0 failed"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Batch, ProgressLine,
                         ::testing::Values(ProgressCase{true, 0, "", "2/2 cells, 0 failed, M:SS elapsed, M:SS left"},
                                           ProgressCase{true, 32, "", "2/2 cells, 0 failed, M:SS left"},
                                           ProgressCase{true, 12, "", "2/2"}, ProgressCase{true, 0, "-q", ""},
                                           ProgressCase{true, 0, "--progress-lines", ""},
                                           ProgressCase{false, 0, "", ""}));

}  // namespace
