// An archive with more entries, or more bytes once inflated, than the reader
// allows is refused as a whole, with the limit named, at the entry that goes
// past it; one within the limits is read to its end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "archive/cell_archive.h"
#include "cell_builder.h"
#include "test_files.h"

namespace {

using namespace testing_support;
using cell_archive::ArchiveLimits;
using cell_archive::ArchiveReader;

// Two Level 0 cells of some 32 KB each, a side file of 100 KB between them.
const char* const kMakeArchives = R"(
import os, sys, tarfile, zipfile
os.chdir(sys.argv[1])
names = ["e010/n45.dt0", "e010/readme.txt", "e011/n45.dt0"]
with tarfile.open("delivery.tar.gz", "w:gz") as t:
    for name in names: t.add(name)
with zipfile.ZipFile("delivery.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for name in names: z.write(name)
)";

struct LimitCase {
    const char* archive;
    ArchiveLimits limits;
    std::size_t cellsRead;  // before the failure, or all of them
    const char* failure;    // part of the message; empty when read to the end
};

const LimitCase kCases[] = {
    {"delivery.tar.gz", {}, 2, ""},
    {"delivery.zip", {}, 2, ""},
    {"delivery.tar.gz", {2, 1 << 20}, 1, "more than 2 entries"},
    {"delivery.zip", {2, 1 << 20}, 1, "more than 2 entries"},
    // The side file is passed over, never read, yet its bytes count, before
    // they are inflated.
    {"delivery.tar.gz", {100, 100000}, 1, "inflates to more than 100000 bytes"},
    {"delivery.zip", {100, 100000}, 1, "inflates to more than 100000 bytes"},
};

class ArchiveLimitsTest : public ::testing::TestWithParam<LimitCase> {
protected:
    void SetUp() override {
        for (const char* folder : {"/e010", "/e011"})
            ASSERT_TRUE(runCommand("mkdir " + quoted(dir.path() + folder)).exitCode == 0);
        writeFile(dir / "e010/n45.dt0", levelCellBytes(0, 121));
        writeFile(dir / "e011/n45.dt0", levelCellBytes(0, 121));
        writeFile(dir / "e010/readme.txt", Bytes(100000, 'x'));
        const auto made =
            runCommand("/usr/bin/python3 -c " + quoted(kMakeArchives) + " " + quoted(dir.path()) + " 2>&1");
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }

    TempDir dir;
};

TEST_P(ArchiveLimitsTest, RefusesTheArchivePastALimitAndNamesIt) {
    const LimitCase& c = GetParam();
    ArchiveReader reader(dir / c.archive, c.limits);
    std::size_t cells = 0;
    std::string failure;
    std::string name;
    for (;;) {
        const auto next = reader.next(name);
        if (next == ArchiveReader::Next::End) break;
        ASSERT_NE(next, ArchiveReader::Next::Refused) << name;
        if (next == ArchiveReader::Next::Failed) {
            failure = reader.failure();
            break;
        }
        const int fd = reader.unpack();
        if (fd < 0) {
            failure = reader.failure();
            break;
        }
        ::close(fd);
        ++cells;
    }
    EXPECT_EQ(cells, c.cellsRead);
    if (*c.failure == '\0') {
        EXPECT_EQ(failure, "");
    } else {
        EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
    }
}

INSTANTIATE_TEST_SUITE_P(EachKind, ArchiveLimitsTest, ::testing::ValuesIn(kCases));

}  // namespace
