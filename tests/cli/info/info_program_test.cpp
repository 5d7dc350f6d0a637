// harlune-info as a program: its pictures written as carefully as cells,
// what it tells on the error stream, the names it prints, and memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "cell_builder.h"
#include "dted/dted_layout.h"
#include "dted/dted_levels.h"

namespace {

using namespace testing_support;

const std::string kPngSignature = "\x89PNG";

std::string contentOf(const std::string& path) {
    const Bytes bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// harlune-info with `arguments` (already quoted), its error stream alone.
CommandResult info(const std::string& arguments, const std::string& before = "") {
    return runCommand("(" + before + HARLUNE_INFO " " + arguments + " 2>&1 >/dev/null)");
}

void writeCell(const std::string& path) { writeSyntheticCell(path, dted::SyntheticCell{3, 121, '0'}); }

// A folder with the cell v.dt0, and what stands at the picture's path.
struct PictureCase {
    const char* name;
    std::function<void(const TempDir& dir)> place;  // puts something at pic.png
    const char* options;
    const char* target;  // the picture's path, in the folder
    int exitCode;
    std::string error;                              // the error stream; "@" stands for the folder
    std::function<void(const TempDir& dir)> check;  // what must stand there afterwards
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class PictureTarget : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTarget, IsWrittenAsACellIsAndNeverOverACellOrAnythingButAFile) {
    const PictureCase& c = GetParam();
    TempDir dir;
    writeCell(dir / "v.dt0");
    const std::string cell = contentOf(dir / "v.dt0");
    c.place(dir);

    const auto run = info(std::string(c.options) + " " + quoted(dir / c.target) + " " + quoted(dir / "v.dt0"));

    std::string expected = c.error;
    for (std::size_t at; (at = expected.find('@')) != std::string::npos;) expected.replace(at, 1, dir.path());
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.output, expected);
    EXPECT_EQ(contentOf(dir / "v.dt0"), cell) << "the cell is untouched";
    c.check(dir);
    for (const auto& entry : dir.entries()) EXPECT_EQ(entry.find(".harlune-"), std::string::npos) << entry;
}

void nothing(const TempDir&) {}
void oldPicture(const TempDir& dir) { writeFile(dir / "pic.png", {'o', 'l', 'd'}); }
void keptOld(const TempDir& dir) { EXPECT_EQ(contentOf(dir / "pic.png"), "old"); }
void aPicture(const TempDir& dir) {
    struct stat info {};
    ASSERT_EQ(::lstat((dir / "pic.png").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(contentOf(dir / "pic.png").substr(0, 4), kPngSignature);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, PictureTarget,
    ::testing::Values(
        PictureCase{"NewPicture", nothing, "--png", "pic.png", 0, "", aPicture},
        PictureCase{"ExistingKeptWithoutForce", oldPicture, "--png", "pic.png", 1,
                    "harlune-info: Output file exists; use --force to replace it\n@/pic.png\n", keptOld},
        PictureCase{"ExistingReplacedWithForce", oldPicture, "--force --png", "pic.png", 0, "", aPicture},
        PictureCase{"TheCellItself", nothing, "--force --png", "v.dt0", 1,
                    "harlune-info: File could not be written\n@/v.dt0: Is a file this run reads\n", nothing},
        PictureCase{
            "AHardLinkOfTheCell",
            [](const TempDir& dir) { ASSERT_EQ(::link((dir / "v.dt0").c_str(), (dir / "pic.png").c_str()), 0); },
            "--force --png", "pic.png", 1,
            "harlune-info: File could not be written\n@/pic.png: Is a file this run reads\n", nothing},
        PictureCase{"AFifo", [](const TempDir& dir) { ASSERT_EQ(::mkfifo((dir / "pic.png").c_str(), 0644), 0); },
                    "--force --png", "pic.png", 1,
                    "harlune-info: File could not be written\n@/pic.png: Is a FIFO, not a regular file\n",
                    [](const TempDir& dir) {
                        struct stat info {};
                        ASSERT_EQ(::lstat((dir / "pic.png").c_str(), &info), 0);
                        EXPECT_TRUE(S_ISFIFO(info.st_mode));
                    }},
        PictureCase{"ALinkToTheCellIsReplacedNotTheCell",
                    [](const TempDir& dir) { ASSERT_EQ(::symlink("v.dt0", (dir / "pic.png").c_str()), 0); },
                    "--force --png", "pic.png", 0, "", aPicture}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// With --png-dir every picture follows the rules, and the others go on.
TEST(PictureFolder, APictureThatWouldReplaceAnotherCellOfTheRunIsRefusedAlone) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "cells").c_str(), 0755), 0);
    writeCell(dir / "cells/a.dt0");
    writeCell(dir / "cells/b.dt0");
    const std::string b = contentOf(dir / "cells/b.dt0");
    ASSERT_EQ(::mkdir((dir / "pics").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "pics/cells").c_str(), 0755), 0);
    ASSERT_EQ(::link((dir / "cells/b.dt0").c_str(), (dir / "pics/cells/a.dt0.png").c_str()), 0);

    const auto run = info("--force --png-dir " + quoted(dir / "pics") + " " + quoted(dir / "cells"));

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "harlune-info: File could not be written\n" + (dir / "pics/cells/a.dt0.png") +
                              ": Is a file this run reads\n");
    EXPECT_EQ(contentOf(dir / "cells/b.dt0"), b);
    EXPECT_EQ(contentOf(dir / "pics/cells/b.dt0.png").substr(0, 4), kPngSignature);
}

TEST(ErrorStream, ADamagedCellIsReportedThereWithItsPath) {
    TempDir dir;
    Bytes cell = levelCellBytes(0, 3);
    // Record 1's first post, under a checksum that no longer fits.
    cell[dted::kHeaderLength + dted::recordLength(dted::kPointsPerLine[0]) + 9] ^= 0x01;
    writeFile(dir / "d.dt0", cell);

    const auto run = info(quoted(dir / "d.dt0"));

    EXPECT_EQ(run.exitCode, 1);
    const std::string start =
        "harlune-info: Input file is damaged!\n" + (dir / "d.dt0") + ": 1 damaged record: record 1";
    EXPECT_EQ(run.output.substr(0, start.size()), start) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 2) << run.output;
}

// A name's bytes that are not UTF-8 must not read as another name that is.
TEST(JsonNames, BytesThatAreNotUtf8CannotBeTakenForAnotherName) {
    TempDir dir;
    const std::string notUtf8 = dir / "\xff\xfe.dt0";
    const std::string utf8 = dir / "\xc3\xbf\xc3\xbe.dt0";  // U+00FF U+00FE
    writeCell(notUtf8);
    writeCell(utf8);

    const auto run = runCommand(HARLUNE_INFO " --json " + quoted(notUtf8) + " " + quoted(utf8));

    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::istringstream lines(run.output);
    std::string first;
    std::string second;
    std::getline(lines, first);
    std::getline(lines, second);
    std::string hex;
    for (const unsigned char c : notUtf8) {
        static const char kDigits[] = "0123456789abcdef";
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0xF];
    }
    EXPECT_EQ(
        first.rfind("{\"path\":\"" + dir.path() + "/\xef\xbf\xbd\xef\xbf\xbd.dt0\",\"path_bytes\":\"" + hex + "\",", 0),
        0u)
        << first;
    EXPECT_EQ(second.rfind("{\"path\":\"" + utf8 + "\",\"readable\"", 0), 0u) << second;
}

// Memory limits are no matter under AddressSanitizer, which reserves far
// more address space than any limit here and keeps its own allocator.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HARLUNE_UNDER_ASAN 1
#endif
#endif

class Memory : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef HARLUNE_UNDER_ASAN
        GTEST_SKIP() << "AddressSanitizer keeps memory its own way";
#endif
    }
};

// Drawn in bands, a 3500-pixel picture (37 MB whole) is written under a
// 64 MiB limit on the address space, of which the program's start already
// takes most.
TEST_F(Memory, APictureLargerThanWhatTheLimitLeavesIsStillWritten) {
    TempDir dir;
    writeSyntheticCell(dir / "v.dt0", dted::SyntheticCell{121, 121, '0'});

    const auto run =
        info("--png " + quoted(dir / "pic.png") + " --size 3500 " + quoted(dir / "v.dt0"), "ulimit -v 65536; ");

    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Bytes png = readFile(dir / "pic.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(std::string(png.begin() + 16, png.begin() + 24), std::string("\0\0\x0d\xac\0\0\x0e\x44", 8))
        << "3500 x (3500 + the legend's 152, at its largest)";
}

TEST_F(Memory, RunningOutIsTheCellsFailureOnOneLine) {
    TempDir dir;
    writeSyntheticCell(dir / "v.dt1", dted::SyntheticCell{601, 1201, '1'});

    // A picture reads the whole cell, far past the allocations allowed.
    const auto run = info("--png " + quoted(dir / "pic.png") + " " + quoted(dir / "v.dt1"),
                          "LD_PRELOAD=" HARLUNE_ALLOCATION_SHIM " HARLUNE_LARGEST_ALLOCATION=1000000 ");

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "harlune-info: Not enough memory\n" + (dir / "v.dt1") + "\n");
}

}  // namespace
