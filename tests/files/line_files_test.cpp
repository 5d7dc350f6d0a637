// Lines appended one write each and read back through a bounded buffer:
// the journals and plans of harlune-make.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/line_appender.h"
#include "files/line_reader.h"
#include "test_files.h"

namespace {

using namespace testing_support;

// The limit counts the bytes before the newline: a line of exactly 300000 comes back, and one of
// 300001 makes next() fail.
constexpr std::size_t kLongest = 300000;

TEST(LineFiles, LinesOfEveryLengthUpToTheLimitComeBackWhole) {
    TempDir dir;
    const std::string path = dir / "lines";
    // The empty line must come back as a line and not as the end of the file. 65535 to 65537 lie
    // just below, at and just above 64 KiB, and the short line at the end shows that reading goes
    // on in the right place after the longest one.
    const std::vector<std::size_t> lengths = {0, 1, 65535, 65536, 65537, 200000, kLongest, 3};
    {
        files::LineAppender appender;
        ASSERT_TRUE(appender.open(path).ok);
        // The letter follows from the length, so that a line mixed with its neighbour's bytes is
        // noticed: 65535 % 26 is 15 and gives 'p', 65536 gives 'q'.
        for (std::size_t length : lengths) ASSERT_TRUE(appender.append(std::string(length, 'a' + length % 26)).ok);
    }
    files::LineAppender again;
    ASSERT_TRUE(again.open(path).ok) << "a second run appends to the same file";
    ASSERT_TRUE(again.append("last").ok);

    files::LineReader reader(kLongest);
    ASSERT_TRUE(reader.open(path).ok);
    std::string line;
    bool whole = false;
    files::Result failure;
    for (std::size_t length : lengths) {
        ASSERT_TRUE(reader.next(line, whole, failure)) << length << ": " << failure.text();
        EXPECT_EQ(line, std::string(length, 'a' + length % 26));
        EXPECT_TRUE(whole);
    }
    ASSERT_TRUE(reader.next(line, whole, failure));
    EXPECT_EQ(line, "last");
    // next() returns false both at the end and on a failure; failure.ok is what tells the two
    // apart.
    EXPECT_FALSE(reader.next(line, whole, failure));
    EXPECT_TRUE(failure.ok);
}

TEST(LineFiles, ALineTooLongFailsAndALastLineCutShortIsSaidSo) {
    TempDir dir;
    const std::string tooLong = std::string(kLongest + 1, 'x') + "\n";
    writeFile(dir / "long", Bytes(tooLong.begin(), tooLong.end()));
    files::LineReader reader(kLongest);
    ASSERT_TRUE(reader.open(dir / "long").ok);
    std::string line;
    bool whole = true;
    files::Result failure;
    EXPECT_FALSE(reader.next(line, whole, failure));
    EXPECT_EQ(failure.message, "File could not be read");
    EXPECT_NE(failure.detail.find("a line longer than 300000 bytes"), std::string::npos) << failure.detail;

    // The last line has no newline. next() still returns true and hands over "tw"; whole alone
    // says that it was cut short.
    const std::string cut = "one\ntw";
    writeFile(dir / "cut", Bytes(cut.begin(), cut.end()));
    files::LineReader cutReader(kLongest);
    ASSERT_TRUE(cutReader.open(dir / "cut").ok);
    ASSERT_TRUE(cutReader.next(line, whole, failure));
    EXPECT_TRUE(whole);
    ASSERT_TRUE(cutReader.next(line, whole, failure));
    EXPECT_EQ(line, "tw");
    EXPECT_FALSE(whole);
}

TEST(LineFiles, NothingButARegularFileIsAppendedTo) {
    TempDir dir;
    // The link points to a name that does not exist, so an open that followed it and created the
    // file would leave "elsewhere" behind, which the last check looks for.
    ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "link").c_str()), 0);
    // No process reads this FIFO, so an ordinary blocking open for writing alone would hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
    for (const char* name : {"link", "fifo", "folder"}) {
        files::LineAppender appender;
        const files::Result opened = appender.open(dir / name);
        EXPECT_FALSE(opened.ok) << name;
        EXPECT_EQ(opened.message, "File could not be opened") << name;
        // rfind with position 0 can match at the start alone, so this asks that the detail begin
        // with the path.
        EXPECT_EQ(opened.detail.rfind(dir / name, 0), 0u) << opened.detail;
    }
    EXPECT_NE(::access((dir / "elsewhere").c_str(), F_OK), 0) << "nothing written through the link";
}

}  // namespace
