// The input changes between the converter's existence test and its read —
// removed, cut short or replaced by a folder by another process. A shim
// preloaded into harlune-convert makes the change at exactly that moment.
#include <gtest/gtest.h>

#include "cell_builder.h"
#include "fault_scene.h"

namespace {

using namespace testing_support;

constexpr std::size_t kLevel1ThreeLines = 3428 + 3 * 2414;

struct RaceCase {
    const char* name;
    std::string action;  // what the shim does to the input
    std::string message;
    std::string reason;  // the system's words, or "" when the message says it all
};

void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

// The folder as it must be after the change: only the input differs.
fault::FolderContents afterChange(fault::FolderContents contents, const std::string& action) {
    const std::string shrink = "shrink:";
    if (action == "vanish") {
        contents.erase("n45.dt1");
    } else if (action == "folder") {
        contents["n45.dt1"] = fault::kFolderEntry;
    } else if (action.rfind(shrink, 0) == 0) {
        contents["n45.dt1"].resize(std::stoul(action.substr(shrink.size())));
    }
    return contents;
}

class InputRace : public ::testing::TestWithParam<RaceCase> {};

TEST_P(InputRace, FailsWithTheReasonAndLeavesTheOutputAsItWas) {
    const RaceCase& c = GetParam();
    TempDir dir;
    dted::SyntheticCell input;
    input.lonLines = 3;
    writeSyntheticCell(dir / "n45.dt1", input);
    writeFile(dir / "n45.dt2", {'o', 'l', 'd'});
    const auto expected = afterChange(fault::contentsOf(dir.path()), c.action);

    fault::ChildConditions race;
    race.environment = {std::string("LD_PRELOAD=") + HARLUNE_RACE_SHIM, "HARLUNE_RACE_PATH=" + (dir / "n45.dt1"),
                        "HARLUNE_RACE_ACTION=" + c.action,
                        // A sanitizer build wants its runtime loaded first; the shim is.
                        fault::asanOptionsWith("verify_asan_link_order=0")};
    const auto run = fault::convert(dir / "n45.dt1", dir / "n45.dt2", race);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, fault::failureText(c.message, dir / "n45.dt1", c.reason));
    EXPECT_EQ(fault::differences(expected, fault::contentsOf(dir.path())), "");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, InputRace,
    ::testing::Values(RaceCase{"Vanishes", "vanish", "File could not be opened", "No such file or directory"},
                      RaceCase{"BecomesAFolder", "folder", "File could not be read", "Is a directory"},
                      RaceCase{"ShrinksIntoTheHeader", "shrink:79", "Input file is too short!", ""},
                      RaceCase{"ShrinksByOneByte", "shrink:" + std::to_string(kLevel1ThreeLines - 1),
                               "Input file is too short!", ""}),
    [](const ::testing::TestParamInfo<RaceCase>& info) { return std::string(info.param.name); });

}  // namespace
