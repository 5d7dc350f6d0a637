// Where a batch puts each cell: folders named as INPUTs keep their own name
// under OUTDIR, as `cp -r` copies them, and linked folders are followed only
// when named.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "batch_helpers.h"
#include "cell_builder.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

struct NamingCase {
    const char* name;
    // The test changes into this folder first, because the inputs are relative and the reports
    // repeat them as typed.
    const char* workingFolder;  // in the collection
    // Passed to the shell unquoted, so a space separates two inputs.
    const char* inputs;
    std::vector<std::string> outputs;  // under OUTDIR, in name order
    std::string report;                // OUT stands for OUTDIR
    int exitCode;
};

void PrintTo(const NamingCase& c, std::ostream* os) { *os << c.name; }

// The standard Level 1 layout, a link to its newest folder inside it, a link
// to the whole collection beside it, and another folder named as one of its.
class Collection : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"dted/e010", "dted/e011", "other/e010"}) fs::create_directories(work / folder);
        // The cells in e010 and e011 share one file name, so only the folder kept in front of it
        // stops their outputs from meeting.
        writeSyntheticCell(work / "dted/e010/n45.dt1", smallCell(45));
        writeSyntheticCell(work / "dted/e011/n45.dt1", smallCell(45));
        writeSyntheticCell(work / "other/e010/n46.dt1", smallCell(46));
        // Link targets are resolved from the folder holding the link: this one leads to dted/e011,
        // the next one to dted.
        fs::create_directory_symlink("e011", work / "dted/latest");
        fs::create_directory_symlink("dted", work / "linked");
    }

    TempDir work;
};

class BatchNaming : public Collection, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(BatchNaming, PutsEachCellWhereCpWouldPutItsFolder) {
    const NamingCase& c = GetParam();
    // OUTDIR lies beside dted and other, so searching those inputs does not come across the
    // outputs.
    const std::string out = work / "out";
    const auto result = runCommand("cd " + quoted(work / c.workingFolder) + " && " + HARLUNE_CONVERT + " -o " +
                                   quoted(out) + " " + c.inputs);
    EXPECT_EQ(result.exitCode, c.exitCode);
    std::string report = c.report;
    // Replaces the first OUT only, so a report can mention the output folder once.
    if (const auto at = report.find("OUT"); at != std::string::npos) report.replace(at, 3, out);
    EXPECT_EQ(result.output, report);
    EXPECT_EQ(namesOf(filesUnder(out)), c.outputs);
}

// The cases differ in how a folder is named: "dted" keeps its name in front, "." does not, and a
// link named directly gives its own name, not that of its target. With two folders of one name the
// second fails as a whole: n46 is not converted although only n45 lies in the first.
INSTANTIATE_TEST_SUITE_P(
    Folders, BatchNaming,
    ::testing::Values(
        NamingCase{"several folders",
                   ".",
                   "dted/e010 dted/e011",
                   {"e010/n45.dt2", "e011/n45.dt2"},
                   "2 converted, 0 failed\n",
                   0},
        NamingCase{"a folder keeps its name",
                   ".",
                   "dted",
                   {"dted/e010/n45.dt2", "dted/e011/n45.dt2"},
                   "dted/latest: Linked folder not followed\n2 converted, 0 failed, 1 linked folder not followed\n",
                   0},
        NamingCase{
            "a trailing slash changes nothing", ".", "dted/e011/", {"e011/n45.dt2"}, "1 converted, 0 failed\n", 0},
        NamingCase{"dot stands for its contents",
                   "dted",
                   ".",
                   {"e010/n45.dt2", "e011/n45.dt2"},
                   "./latest: Linked folder not followed\n2 converted, 0 failed, 1 linked folder not followed\n",
                   0},
        NamingCase{"a linked folder named is followed",
                   ".",
                   "linked",
                   {"linked/e010/n45.dt2", "linked/e011/n45.dt2"},
                   "linked/latest: Linked folder not followed\n2 converted, 0 failed, 1 linked folder not followed\n",
                   0},
        NamingCase{"two folders of one name",
                   ".",
                   "dted/e010 other/e010",
                   {"e010/n45.dt2"},
                   "other/e010: Another input goes to the same folder\n    OUT/e010 (from dted/e010)\n"
                   "1 converted, 1 failed\n",
                   1}),
    [](const auto& info) {
        // Turns the readable name into one GoogleTest accepts, so "several folders" becomes
        // several_folders; two cases must not become alike by this.
        std::string name = info.param.name;
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(Collection, RerunIntoAnOutputFolderInsideTheInputLeavesThatFolderUnsearched) {
    // OUTDIR is a folder within the input ".", so after the first run it holds files with a cell
    // extension that a search would pick up.
    const std::string command =
        "cd " + quoted(work / "dted") + " && " + HARLUNE_CONVERT + " --skip-existing -o level2 .";
    const auto first = runCommand(command);
    EXPECT_EQ(first.output,
              "./latest: Linked folder not followed\n"
              "2 converted, 0 skipped, 0 failed, 1 linked folder not followed\n");
    // The same command again must find the same two cells and skip both. Had level2 been searched,
    // its two outputs would have been counted as further inputs.
    const auto again = runCommand(command);
    EXPECT_EQ(again.output,
              "./latest: Linked folder not followed\n"
              "0 converted, 2 skipped, 0 failed, 1 linked folder not followed\n");
    // No path starts with a second level2, so the outputs were not taken as inputs and nested.
    EXPECT_EQ(namesOf(filesUnder(work / "dted/level2")), (std::vector<std::string>{"e010/n45.dt2", "e011/n45.dt2"}));
}

}  // namespace
