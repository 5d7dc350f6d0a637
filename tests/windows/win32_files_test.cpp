// What only Windows asks of the cell files: device names refused as
// outputs, paths past 260 characters, names outside ASCII, no output taken
// over while another program holds it open, only the file seen replaced,
// temporary files of writers that are gone removed, outputs that differ
// only in case clashing, and files in memory (archive entries unpacked)
// that leave nothing behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "batch/cell_search.h"
#include "cell_builder.h"
#include "dted/convert_command.h"
#include "dted/messages.h"
#include "files/file_access.h"
#include "files/full_io.h"
#include "files/messages.h"
#include "files/safe_writer.h"
#include "files/win32/wide_paths.h"

namespace {

using namespace testing_support;
using files::ReplacePolicy;

// Every output that writeCell makes holds exactly these four bytes, so a test can tell a new
// output from an old one by content alone.
const Bytes kCell{'c', 'e', 'l', 'l'};
const Bytes kOld{'o', 'l', 'd'};

// Takes an output through open, append and publish and returns the first failing step's result.
// `meanwhile` runs once the bytes are written but before the target's name is taken, which is
// where a test can change the target behind the writer's back.
files::Result writeCell(
    const std::string& target, files::WriteOptions options, const std::function<void()>& meanwhile = [] {}) {
    files::SafeWriter output(target, options);
    if (auto opened = output.open(); !opened.ok) return opened;
    if (auto written = output.append(kCell.data(), kCell.size()); !written.ok) return written;
    meanwhile();
    return output.publish();
}

// Read through the program's own Win32 calls, which reach long paths.
Bytes readThroughSeam(const std::string& path) {
    const int fd = files::openForReading(path);
    // A file that cannot be opened reads as empty, which a comparison with kCell then reports as a
    // mismatch.
    if (fd < 0) return {};
    // The buffer is larger than the four bytes expected, so a file with extra bytes at its end
    // compares unequal and is not cut to fit.
    Bytes bytes(64);
    const auto n = files::readFullyAt(fd, bytes.data(), bytes.size(), 0);
    files::closeKeepingError(fd);
    // A negative count is a failed read and becomes an empty result; otherwise the unused part of
    // the buffer is dropped.
    bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return bytes;
}

struct NameCase {
    const char* name;
    bool reserved;
};

class DeviceNames : public ::testing::TestWithParam<NameCase> {};

// Runs once for each NameCase. A reserved name must fail with the full path and the reason, while
// a name that merely resembles one must be written as usual.
TEST_P(DeviceNames, AreRefusedAsOutputsWithTheReasonAndLookAlikesAreWritten) {
    TempDir dir;
    const NameCase& c = GetParam();
    const auto result = writeCell(dir / c.name, files::ReplacePolicy::KeepExisting);
    if (c.reserved) {
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, files::text::kCouldNotWrite);
        EXPECT_EQ(result.detail, (dir / c.name) + ": a device name Windows keeps in every folder");
        // The refusal has to come before anything is created, so not even a temporary file may be
        // in the folder.
        EXPECT_TRUE(dir.entries().empty());
    } else {
        EXPECT_TRUE(result.ok) << result.text();
        EXPECT_EQ(readFile(dir / c.name), kCell);
    }
}

// The reserved cases cover either letter case, no extension, various extensions and a space before
// the dot. The others fall just outside the rule: a longer word, a two-digit port, a device name
// followed by more letters, and port 0.
INSTANTIATE_TEST_SUITE_P(Windows, DeviceNames,
                         ::testing::Values(NameCase{"NUL.dt2", true}, NameCase{"con", true},
                                           NameCase{"Com1.dt1", true}, NameCase{"lpt9.dt2", true},
                                           NameCase{"AUX .dt0", true}, NameCase{"CONSOLE.dt2", false},
                                           NameCase{"COM10.dt1", false}, NameCase{"nul_cell.dt2", false},
                                           NameCase{"LPT0.dt2", false}));

TEST(DeviceNames, AreRefusedByAWholeConversionBeforeItLooksForAnExistingOutput) {
    TempDir dir;
    dted::SyntheticCell cell;
    cell.lonLines = 3;
    writeSyntheticCell(dir / "n45.dt1", cell);
    // The question is answered with no, so a status of Failed, not Declined, tells that the name
    // was refused before anyone was asked about replacing it.
    const auto outcome =
        dted::runConvertCommand(dir / "n45.dt1", dir / "nul.dt2", [](const std::string&) { return false; });
    EXPECT_EQ(outcome.status, dted::ConvertStatus::Failed);
    EXPECT_EQ(outcome.result.message, files::text::kCouldNotWrite);
}

TEST(LongPaths, AreWrittenAndReadPastTheOldLimit) {
    TempDir dir;
    std::string folder = dir.path();
    // Each turn adds 41 characters, a backslash and 40 letters, until the folder alone has at
    // least 300. The folders are made one by one because CreateDirectoryW makes only the last part
    // of a path.
    while (folder.size() < 300) {
        folder += "\\" + std::string(40, 'f');
        // The path goes through win32Path here, since a plain one would meet the usual length
        // limit before the loop is done.
        ASSERT_TRUE(::CreateDirectoryW(files::win32Path(folder).c_str(), nullptr)) << folder;
    }
    const std::string target = folder + "\\n45.dt2";
    const auto written = writeCell(target, files::ReplacePolicy::KeepExisting);
    ASSERT_TRUE(written.ok) << written.text();
    EXPECT_EQ(readThroughSeam(target), kCell);
    // A second write must find the first output, which shows that the check for an existing file
    // reaches long paths too.
    EXPECT_EQ(writeCell(target, files::ReplacePolicy::KeepExisting).message, files::text::kOutputExists);
}

TEST(Utf8Names, ReachWindowsAsTheSameCharacters) {
    TempDir dir;
    const std::string name = "h\xC3\xB6he-\xCE\xB1.dt2";  // "höhe-α.dt2"
    ASSERT_TRUE(writeCell(dir / name, files::ReplacePolicy::KeepExisting).ok);
    // Windows is asked directly, with the name spelled in UTF-16. Reading back through the
    // program's own conversion could hide an error made the same way in both directions.
    const std::wstring wide = files::widened(dir.path()) + L"/h\u00F6he-\u03B1.dt2";
    EXPECT_NE(::GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
    // The opposite direction: the folder listing has to give back the same UTF-8 bytes.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
}

// Goes through both policies on one file: KeepExisting must fail and leave the old bytes, then
// Replace must put the new ones there. The listing at the end shows that neither run left a
// temporary file.
TEST(Publishing, NeverTakesAnExistingNameUnlessToldTo) {
    TempDir dir;
    writeFile(dir / "n45.dt2", kOld);
    EXPECT_EQ(writeCell(dir / "n45.dt2", files::ReplacePolicy::KeepExisting).message, files::text::kOutputExists);
    EXPECT_EQ(readFile(dir / "n45.dt2"), kOld);
    EXPECT_TRUE(writeCell(dir / "n45.dt2", files::ReplacePolicy::Replace).ok);
    EXPECT_EQ(readFile(dir / "n45.dt2"), kCell);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"n45.dt2"});
}

TEST(Publishing, FailsClearlyWhileAnotherProgramHoldsTheOutputOpen) {
    TempDir dir;
    writeFile(dir / "n45.dt2", kOld);
    // A share mode of 0 shuts out every other open for reading, writing or deleting until the
    // handle is closed, so the output cannot be replaced meanwhile.
    const HANDLE held = ::CreateFileW(files::widened(dir / "n45.dt2").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The result is kept and the handle closed before anything is checked, because the same share
    // mode would also stop readFile below.
    const auto result = writeCell(dir / "n45.dt2", files::ReplacePolicy::Replace);
    ::CloseHandle(held);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, files::text::kCouldNotWrite);
    // rfind with position 0 tests only whether the detail starts with the target's path; what
    // follows is printed on failure but not compared.
    EXPECT_EQ(result.detail.rfind(dir / "n45.dt2", 0), 0u) << result.detail;
    EXPECT_EQ(readFile(dir / "n45.dt2"), kOld);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"n45.dt2"});
}

// Windows cannot exchange two names: the file to replace is looked at just
// before the move, and one that is not the file seen is kept.
struct SeenCase {
    const char* name;
    std::function<void(const std::string& target)> meanwhile;  // between the look and the publishing
    // When false, the write must fail with kOutputChanged.
    bool published;
    Bytes left;  // the target's bytes afterwards
};

// GoogleTest calls this to show a parameter in its messages; without it the struct, which holds a
// std::function, would be printed as raw bytes.
void PrintTo(const SeenCase& c, std::ostream* os) { *os << c.name; }

class ReplaceOnlyWhatWasSeen : public ::testing::TestWithParam<SeenCase> {};

// The file is looked at first, then the writer runs with that look in its options, and the case's
// change comes between append and publish. Publishing therefore has to compare the target again at
// the last moment.
TEST_P(ReplaceOnlyWhatWasSeen, AnotherFileOrAChangedOneIsKept) {
    const SeenCase& c = GetParam();
    TempDir dir;
    const std::string target = dir / "out.dt2";
    writeFile(target, kOld);
    const auto seen = files::seeFile(target);
    ASSERT_TRUE(seen);

    const auto result = writeCell(target, {files::ReplacePolicy::Replace, false, seen}, [&] { c.meanwhile(target); });

    // The whole text is compared: empty after success, otherwise the message, a newline and the
    // target's path.
    EXPECT_EQ(result.text(), c.published ? "" : std::string(files::text::kOutputChanged) + "\n" + target);
    EXPECT_EQ(readFile(target), c.left);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.dt2"});
}

// Three bytes, as many as kOld, so a comparison of sizes alone would take this file for the one
// seen.
const Bytes kAnother{'n', 'e', 'w'};

// Another file under the name and a change to the file itself must both block publishing. A name
// that has become free does not, because nothing would be lost by taking it.
INSTANTIATE_TEST_SUITE_P(Windows, ReplaceOnlyWhatWasSeen,
                         ::testing::Values(SeenCase{"Untouched", [](const std::string&) {}, true, kCell},
                                           SeenCase{"AnotherMovedOverIt",
                                                    [](const std::string& target) {
                                                        // Made beside the target and then moved over it, so
                                                        // the name never goes missing but belongs to a
                                                        // different file. The move also takes the extra name
                                                        // away, as the listing in the test expects.
                                                        writeFile(target + ".other", kAnother);
                                                        // A failed ASSERT in a lambda leaves only the
                                                        // lambda; the test itself goes on to its own checks.
                                                        ASSERT_TRUE(::MoveFileExW(
                                                            files::widened(target + ".other").c_str(),
                                                            files::widened(target).c_str(), MOVEFILE_REPLACE_EXISTING));
                                                    },
                                                    false, kAnother},
                                           SeenCase{"WrittenToInPlace",
                                                    [](const std::string& target) {
                                                        // One byte more than the file seen, four against
                                                        // three, so the change shows in the size even if the
                                                        // time stamps were too coarse to tell.
                                                        writeFile(target, {'o', 'l', 'd', '+'});
                                                    },
                                                    false, Bytes{'o', 'l', 'd', '+'}},
                                           SeenCase{"RemovedAndAnotherMade",
                                                    [](const std::string& target) {
                                                        // Windows can give a file made soon after under the
                                                        // same name the creation time of the deleted one, so
                                                        // that time is no proof of identity.
                                                        ASSERT_TRUE(::DeleteFileW(files::widened(target).c_str()));
                                                        writeFile(target, kAnother);
                                                    },
                                                    false, kAnother},
                                           SeenCase{"RemovedMeanwhile",
                                                    [](const std::string& target) {
                                                        ASSERT_TRUE(::DeleteFileW(files::widened(target).c_str()));
                                                    },
                                                    true, kCell}),
                         [](const ::testing::TestParamInfo<SeenCase>& info) { return std::string(info.param.name); });

TEST(TemporaryFiles, OfAWriterThatIsGoneAreRemovedByTheNextButThoseOfThisOneStay) {
    TempDir dir;
    const std::string target = dir / "n45.dt2";
    // Windows hands out process ids in multiples of four, far below this.
    const pid_t gone = 2147483646;
    // The two leftovers differ only in the process id inside the prefix, so nothing but that id
    // can decide which one is removed.
    const std::string stale = files::temporaryFilePrefix(target, gone) + "abcdef";
    const std::string own = files::temporaryFilePrefix(target, static_cast<pid_t>(::GetCurrentProcessId())) + "abcdef";
    writeFile(stale, kOld);
    writeFile(own, kOld);
    ASSERT_TRUE(writeCell(target, files::ReplacePolicy::KeepExisting).ok);
    // The file held three bytes, so an empty read means it is no longer there.
    EXPECT_TRUE(readFile(stale).empty());
    // A file carrying the id of a running process may belong to a writer still at work, so it has
    // to stay.
    EXPECT_EQ(readFile(own), kOld);
}

TEST(BatchOutputs, ThatDifferOnlyInCaseClashAndTheFirstInputKeepsTheName) {
    TempDir dir;
    // Two folders are needed because one Windows folder normally cannot hold both spellings of the
    // name.
    ASSERT_TRUE(::CreateDirectoryW(files::widened(dir / "a").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(files::widened(dir / "b").c_str(), nullptr));
    writeFile(dir / "a/n45.dt1", kCell);
    writeFile(dir / "b/N45.DT1", kCell);
    // Both inputs would be converted to Level 2 in the same output folder under names that differ
    // only in case. The order of the list decides which input keeps the name.
    const batch::CellSearch search = batch::findCells({dir / "a/n45.dt1", dir / "b/N45.DT1"}, dir / "out", 2);
    ASSERT_EQ(search.cells.size(), 1u);
    EXPECT_EQ(search.cells[0].input, dir / "a/n45.dt1");
    ASSERT_EQ(search.failures.size(), 1u);
    EXPECT_EQ(search.failures[0].path, dir / "b/N45.DT1");
    EXPECT_EQ(search.failures[0].message(), "Another input is converted to the same output");
}

TEST(MemoryFiles, HoldWhatIsWrittenForEachReaderAndLeaveNothingOnceClosed) {
    std::wstring folder(MAX_PATH + 1, L'\0');
    // GetTempPathW returns the length without the ending zero, so the buffer shrinks to the text
    // itself. The path ends in a backslash, which is why a name can be joined on directly.
    folder.resize(::GetTempPathW(static_cast<DWORD>(folder.size()), folder.data()));
    // The process id limits the pattern to files of this run; those of another test process do not
    // disturb the check.
    const std::wstring ours = folder + L"harlune-cell-" + std::to_wstring(::GetCurrentProcessId()) + L"-*";
    const int fd = files::createMemoryFile("cell");
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(files::writeFully(fd, kCell.data(), kCell.size()));
    ASSERT_TRUE(files::rewindFile(fd));
    const int reader = files::reopenForReading(fd);
    ASSERT_GE(reader, 0);
    // One byte more than was written, so a file that is too long shows up as a larger count.
    Bytes read(kCell.size() + 1);
    EXPECT_EQ(files::readFullyAt(reader, read.data(), read.size(), 0), static_cast<ssize_t>(kCell.size()));
    read.resize(kCell.size());
    EXPECT_EQ(read, kCell);
    // Both descriptors have to be closed before the search, as the file may remain for as long as
    // either is open.
    files::closeKeepingError(reader);
    files::closeKeepingError(fd);
    WIN32_FIND_DATAW found;
    const HANDLE left = ::FindFirstFileW(ours.c_str(), &found);
    if (left != INVALID_HANDLE_VALUE) ::FindClose(left);
    // `found` is filled only when the search succeeds, and the message that reads it is built only
    // when this check fails, which is that same case.
    EXPECT_EQ(left, INVALID_HANDLE_VALUE) << files::narrowed(found.cFileName) << " is left";
}

}  // namespace
