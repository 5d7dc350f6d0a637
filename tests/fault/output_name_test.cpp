// Output names as long as a folder takes: the temporary file written beside
// the output must not need a longer name than the output itself.
#include <gtest/gtest.h>

#include <climits>

#include "cell_builder.h"
#include "fault_scene.h"

namespace {

using namespace testing_support;

TEST(OutputName, TheLongestNameAFolderTakesIsWritten) {
    TempDir dir;
    dted::SyntheticCell input;
    input.lonLines = 2;
    writeSyntheticCell(dir / "n45.dt1", input);
    const std::string longest = std::string(NAME_MAX - 4, 'x') + ".dt2";

    const auto run = fault::convert(dir / "n45.dt1", dir / longest);

    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(readFile(dir / longest).size(), 3428 + 4 * 7214u);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"n45.dt1", longest}));
}

}  // namespace
