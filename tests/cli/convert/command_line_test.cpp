// harlune-convert INPUT OUTPUT [--force]: exit status, messages, --force.
#include <gtest/gtest.h>

#include "cell_builder.h"
#include "dted/dted_layout.h"

namespace {

using namespace testing_support;

// The arguments form one shell string, so options and several operands can be passed together, but
// each path needs quoted() to survive spaces or stranger bytes.
CommandResult convert(const std::string& arguments) {
    return runCommand(std::string(HARLUNE_CONVERT) + " " + arguments);
}

// Three longitude lines keep the files small while still leaving two gaps for a conversion to
// fill. The level is left at the struct's default, which the tests expect to be 1.
dted::SyntheticCell smallLevel1() {
    dted::SyntheticCell cell;
    cell.lonLines = 3;
    return cell;
}

TEST(CommandLine, ConvertsAndSaysWhereTheCellWent) {
    TempDir dir;
    writeSyntheticCell(dir / "n45.dt1", smallLevel1());
    const auto result = convert(quoted(dir / "n45.dt1") + " " + quoted(dir / "n45.dt2"));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "File written successfully: " + (dir / "n45.dt2") + " (Level 1 to 2)\n");
    // Level 2 posts are three times as dense as Level 1 posts, so 3 lines become (3 - 1) * 3 + 1 =
    // 7. Each record holds 3601 two-byte elevations and 12 bytes around them, 7214 in all, after
    // 3428 bytes of headers.
    EXPECT_EQ(readFile(dir / "n45.dt2").size(), 3428u + 7u * 7214u);
}

TEST(CommandLine, ReplacesAnExistingOutputOnlyWithForce) {
    TempDir dir;
    writeSyntheticCell(dir / "n45.dt1", smallLevel1());
    writeFile(dir / "n45.dt2", {'o', 'l', 'd'});
    const std::string paths = quoted(dir / "n45.dt1") + " " + quoted(dir / "n45.dt2");

    // The refusal has to be tried first, while the old content is still there to be compared; the
    // forced run then uses the same paths.
    const auto refused = convert(paths);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.output,
              "harlune-convert: Output file exists; use --force to replace it\n" + (dir / "n45.dt2") + "\n");
    EXPECT_EQ(readFile(dir / "n45.dt2"), (Bytes{'o', 'l', 'd'}));

    const auto forced = convert("--force " + paths);
    EXPECT_EQ(forced.exitCode, 0) << forced.output;
    // The full size of a converted cell shows that the three old bytes were replaced and the
    // output was not left short.
    EXPECT_EQ(readFile(dir / "n45.dt2").size(), 3428u + 7u * 7214u);
}

TEST(CommandLine, QuietSaysNothingOnSuccessButStillNamesAFailure) {
    TempDir dir;
    writeSyntheticCell(dir / "n45.dt1", smallLevel1());
    const auto written = convert("-q " + quoted(dir / "n45.dt1") + " " + quoted(dir / "n45.dt2"));
    EXPECT_EQ(written.exitCode, 0);
    EXPECT_EQ(written.output, "");
    // The same command again: the first run created the output, and that file is what makes this
    // one fail.
    const auto refused = convert("-q " + quoted(dir / "n45.dt1") + " " + quoted(dir / "n45.dt2"));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.output,
              "harlune-convert: Output file exists; use --force to replace it\n" + (dir / "n45.dt2") + "\n");
}

TEST(CommandLine, FailureNamesTheFileAndExitsOne) {
    TempDir dir;
    // Both names end in a valid level, so the command line itself is accepted and the missing file
    // gives status 1, not the 2 of a usage error.
    const auto result = convert(quoted(dir / "none.dt1") + " " + quoted(dir / "out.dt2"));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "harlune-convert: Input file does not exist!\n" + (dir / "none.dt1") + "\n");
}

// A name may hold a newline or a terminal's escape sequence; printed as
// escapes, it can neither fake a line of output nor recolour the terminal.
TEST(CommandLine, PathsArePrintedEscaped) {
    TempDir dir;
    // The newline is followed by a copy of the success message, \033 is the escape byte, and \xff
    // is not valid UTF-8. The hex escape ends at the dot, which is no hex digit.
    const std::string hostile = "n45\nFile written successfully\033[2J\xff.dt1";
    const auto single = convert(quoted(dir / hostile) + " " + quoted(dir / "out.dt2"));
    // The expected name is spelled out with doubled backslashes, since dir / hostile would hold
    // the raw bytes. The newline at the end is a real one.
    EXPECT_EQ(single.output, "harlune-convert: Input file does not exist!\n" + dir.path() +
                                 "/n45\\nFile written successfully\\033[2J\\xff.dt1\n");

    // The file is created after the single run, which needed it missing. Its three bytes cannot
    // hold the headers, so the batch run has to report the name in a different message.
    writeFile(dir / hostile, {'b', 'a', 'd'});
    const auto batch = convert("-o " + quoted(dir / "out") + " " + quoted(dir.path()));
    EXPECT_NE(
        batch.output.find(dir.path() + "/n45\\nFile written successfully\\033[2J\\xff.dt1: Input file is too short!\n"),
        std::string::npos)
        << batch.output;
    // The search above would still pass if the raw name were printed elsewhere too; this rules out
    // an escape byte anywhere in the output.
    EXPECT_EQ(batch.output.find('\033'), std::string::npos);
}

// The success line names the levels; a copy and a cell converted with its
// damage say so on the same line.
struct SuccessCase {
    const char* name;
    const char* input;
    const char* output;
    // Asks the test to spoil one record before converting, so such a case also needs
    // --accept-damaged in its options.
    bool damaged;
    const char* options;
    // The whole text between the parentheses, compared exactly, including any note about a copy or
    // damage.
    const char* levels;
};

class SuccessLine : public ::testing::TestWithParam<SuccessCase> {};

TEST_P(SuccessLine, NamesTheOutputAndTheLevels) {
    const SuccessCase& c = GetParam();
    TempDir dir;
    writeSyntheticCell(dir / c.input, smallLevel1());
    if (c.damaged) {
        Bytes bytes = readFile(dir / c.input);
        // Flipping a bit changes the byte whatever it held, while the record's stored checksum
        // stays as it was. The sum is then off by one in the first record alone, hence "1 damaged
        // input record".
        bytes[dted::kHeaderLength + dted::kElevationOffset] ^= 0x01;
        writeFile(dir / c.input, bytes);
    }
    // Empty options leave just an extra space, which the shell drops.
    const auto result = convert(std::string(c.options) + " " + quoted(dir / c.input) + " " + quoted(dir / c.output));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "File written successfully: " + (dir / c.output) + " (" + c.levels + ")\n");
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SuccessLine,
    ::testing::Values(SuccessCase{"Up", "n45.dt1", "n45.dt2", false, "", "Level 1 to 2"},
                      SuccessCase{"Copy", "n45.dt1", "copy.dt1", false, "", "Level 1, copied"},
                      SuccessCase{"Damaged", "n45.dt1", "n45.dt2", true, "--accept-damaged",
                                  "Level 1 to 2; 1 damaged input record; the records made from it carry checksums "
                                  "that do not verify"}),
    [](const auto& info) { return std::string(info.param.name); });

// A usage error names the program and why, then where the help is:
// the whole help would push the error off the screen.
TEST(CommandLine, UsageErrorsExitTwoHelpExplainsTheLevelRuleVersionSaysTheVersion) {
    // None of these files is created, so status 2 also shows that the arguments are judged before
    // any input is looked for; a missing input would give 1.
    const std::pair<const char*, const char*> errors[] = {{"", "expected INPUT and OUTPUT"},
                                                          {"one.dt1", "expected INPUT and OUTPUT"},
                                                          {"a.dt1 b.dt2 c.dt2", "expected INPUT and OUTPUT"},
                                                          {"--frobnicate a.dt1 b.dt2", "unknown option --frobnicate"},
                                                          {"notes.txt b.dt2",
                                                           "Input file is invalid!\nnotes.txt: the name must end in "
                                                           ".dt0, .dt1 or .dt2, the level it holds; to make cells "
                                                           "from other elevation models, use harlune-make"},
                                                          {"a.dt1 out/n00.tif",
                                                           "Output file is invalid!\nout/n00.tif: the name must end "
                                                           "in .dt0, .dt1 or .dt2, the level to write; to make a "
                                                           "GeoTIFF from a cell, use gdal_translate"}};
    for (const auto& [arguments, why] : errors) {
        const auto result = convert(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments;
        // The comparison is exact, so help text printed along with the error would fail it.
        EXPECT_EQ(result.output, std::string("harlune-convert: ") + why + "\nTry 'harlune-convert --help'.\n")
            << arguments;
    }
    const auto help = convert("--help");
    EXPECT_EQ(help.exitCode, 0);
    // One line of the help is checked, the rule for finer levels, so the rest can be reworded
    // without touching this test.
    EXPECT_NE(help.output.find("a finer OUTPUT level (0 to 1 or 2, 1 to 2)   interpolated linearly"),
              std::string::npos);
    const auto version = convert("--version");
    EXPECT_EQ(version.exitCode, 0);
    // HARLUNE_VERSION must be a string literal, as it is joined to its neighbours at compile time.
    EXPECT_EQ(version.output, "harlune-convert " HARLUNE_VERSION "\n");
}

}  // namespace
