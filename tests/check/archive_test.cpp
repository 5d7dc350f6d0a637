// Cells read in place inside archives of each kind by harlune-check: named
// under the archive, a damaged entry one failure while the rest go on, a
// name that climbs out of the archive refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cell_builder.h"
#include "dted_levels.h"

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
)";

class Archives : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"tiles", "tiles/e010", "tiles/e011"})
            ASSERT_EQ(::mkdir((dir / folder).c_str(), 0755), 0);
        dted::SyntheticCell cell;  // Level 0, whole and small
        cell.level = '0';
        cell.lonLines = cell.latPoints = dted::kPointsPerLine[0];
        cell.voidPatch = false;
        writeSyntheticCell(dir / "tiles/e010/n45.dt0", cell);
        cell.originLonDegrees = 11;
        writeSyntheticCell(dir / "tiles/e011/n45.dt0", cell);
        const auto made = runCommand("python3 -c " + quoted(kMakeArchives) + " " + quoted(dir.path()) + " 2>&1");
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }

    CommandResult check(const std::string& archive) {
        return runCommand(std::string(HARLUNE_CHECK) + " " + quoted(dir / archive) + " 2>&1");
    }

    TempDir dir;
};

TEST_F(Archives, EachKindIsReadInPlaceSeamsIncluded) {
    for (const char* archive : {"tiles.tar", "tiles.tar.gz", "tiles.zip"}) {
        const auto run = check(archive);
        const std::string west = dir / archive + "/tiles/e010/n45.dt0";
        const std::string east = dir / archive + "/tiles/e011/n45.dt0";
        // Made-up terrain does not run on from one cell into the next: their seam shows.
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_EQ(run.output, west + ": sound\n" + east + ": sound\n" + west + ": east edge with " + east +
                                  ": error seam: 121 of 121 posts differ, by up to 195 m; wants equal posts on the "
                                  "edge two neighbouring cells share\n2 cells checked: 2 sound, 0 not; 1 error, 0 "
                                  "warnings, 1 seam that does not match\n");
    }
    const auto gzipped = check("n45.dt0.gz");
    EXPECT_EQ(gzipped.exitCode, 0) << gzipped.output;
    EXPECT_EQ(gzipped.output.rfind(dir / "n45.dt0.gz: sound\n", 0), 0u) << gzipped.output;
}

TEST_F(Archives, DamagedEntryFailsAloneAndTheRestGoOn) {
    const auto run = check("damaged.zip");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(dir / "damaged.zip/tiles/e010/n45.dt0: file: error unreadable: "), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(dir / "damaged.zip/tiles/e011/n45.dt0: sound\n"), std::string::npos) << run.output;
}

TEST_F(Archives, NameClimbingOutIsRefused) {
    const auto run = check("escape.zip");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(dir / "escape.zip/../n45.dt0: file: error unreadable: the name leads out of the "
                                    "archive's folder"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(dir / "escape.zip/e011/n45.dt0: sound\n"), std::string::npos) << run.output;
}

}  // namespace
