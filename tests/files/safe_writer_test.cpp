// A cell's output file: what its publishing may and may not replace, what a
// replacement inherits from the file it replaces, and the temporary files
// that are cleaned up and those that are not.
#include "files/safe_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "cell_builder.h"
#include "dted/convert_command.h"

namespace {

using namespace testing_support;
using files::ReplacePolicy;

// Differs from the "old" and "new" that other files are given, so the bytes left at the target
// tell whose file is there.
const Bytes kCell{'c', 'e', 'l', 'l'};

// Takes one output through open, append and publish and returns the first failure, so a test need
// not know which step refuses a target. beforePublishing runs when the data has been appended but
// the target is not yet touched by publish(); it is not reached if open() or append() fails. The
// writer is destroyed on return, so callers see the folder as its destructor leaves it.
files::Result writeCell(const std::string& target, const files::WriteOptions& options,
                        const std::function<void()>& beforePublishing = nullptr) {
    files::SafeWriter output(target, options);
    if (auto opened = output.open(); !opened.ok) return opened;
    if (auto written = output.append(kCell.data(), kCell.size()); !written.ok) return written;
    if (beforePublishing) beforePublishing();
    return output.publish();
}

// Gives an empty string for a path that is missing or no link. readlink writes no terminating
// null, so the length must come from its return value.
std::string linkTarget(const std::string& path) {
    char target[4096];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    return n < 0 ? "" : std::string(target, static_cast<std::size_t>(n));
}

enum class AtTarget { Nothing, File, DanglingLink, Folder };

struct PublishCase {
    const char* name;
    AtTarget before;
    files::ReplacePolicy policy;
    bool appearsWhileWriting;  // what stands at the target is put there after open()
    std::string text;          // the result's text; "out.dt2" stands for the target's path
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PublishCase; without it a failing case would be printed as raw bytes.
void PrintTo(const PublishCase& c, std::ostream* os) { *os << c.name; }

// Nothing and File leave made at 0, so the check concerns the two system calls. The link's target
// is relative and is not created, which keeps it dangling.
void place(const TempDir& dir, AtTarget what) {
    const std::string target = dir / "out.dt2";
    if (what == AtTarget::File) writeFile(target, {'o', 'l', 'd'});
    const int made = what == AtTarget::DanglingLink ? ::symlink("nowhere.dt2", target.c_str())
                     : what == AtTarget::Folder     ? ::mkdir(target.c_str(), 0755)
                                                    : 0;
    EXPECT_EQ(made, 0) << "making the target: " << std::strerror(errno);
}

class Publish : public ::testing::TestWithParam<PublishCase> {};

TEST_P(Publish, ReplacesOnlyWithLeaveAndLeavesNoTemporaryFile) {
    const PublishCase& c = GetParam();
    TempDir dir;
    const std::string target = dir / "out.dt2";
    if (!c.appearsWhileWriting) place(dir, c.before);

    // The place() before the writer and the one in this callback exclude each other, so the target
    // is made once, either before open() or after the data is appended.
    const auto result = writeCell(target, c.policy, [&] {
        if (c.appearsWhileWriting) place(dir, c.before);
    });

    std::string expected = c.text;
    // 7 is the length of "out.dt2". The text of kExists thus ends in the full path within the
    // temporary folder, while the empty text of a successful case has nothing to find and stays
    // empty.
    if (const auto at = expected.find("out.dt2"); at != std::string::npos) expected.replace(at, 7, target);
    EXPECT_EQ(result.text(), expected);
    // The whole listing is compared, so a temporary file left behind shows up here, and so would a
    // "nowhere.dt2" made by writing through the dangling link.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.dt2"});
    Bytes left = readFile(target);
    // The old bytes or the old link must have survived a refusal. For a refused folder the listing
    // and the error text are the whole check.
    if (!result.ok && c.before == AtTarget::File) {
        EXPECT_EQ(left, (Bytes{'o', 'l', 'd'}));
    } else if (!result.ok && c.before == AtTarget::DanglingLink) {
        EXPECT_EQ(linkTarget(target), "nowhere.dt2");
    } else if (result.ok) {
        EXPECT_EQ(left, kCell);
    }
}

const char* const kExists = "Output file exists; use --force to replace it\nout.dt2";

// In FileAppearingWhileWritingKept the target is still free at open() and the file comes after
// append(), so the refusal can come from publish() alone: a look at the start is not enough to
// keep an existing file. A folder gives the same error under both policies, since leave to replace
// does not extend to it.
INSTANTIATE_TEST_SUITE_P(
    Targets, Publish,
    ::testing::Values(
        PublishCase{"NewFile", AtTarget::Nothing, files::ReplacePolicy::KeepExisting, false, ""},
        PublishCase{"FileKept", AtTarget::File, files::ReplacePolicy::KeepExisting, false, kExists},
        PublishCase{"FileAppearingWhileWritingKept", AtTarget::File, files::ReplacePolicy::KeepExisting, true, kExists},
        PublishCase{"DanglingLinkKept", AtTarget::DanglingLink, files::ReplacePolicy::KeepExisting, false, kExists},
        PublishCase{"FolderRefused", AtTarget::Folder, files::ReplacePolicy::KeepExisting, false,
                    "File could not be written\nout.dt2: Is a directory"},
        PublishCase{"FileReplaced", AtTarget::File, files::ReplacePolicy::Replace, false, ""},
        PublishCase{"DanglingLinkReplacedByTheFile", AtTarget::DanglingLink, files::ReplacePolicy::Replace, false, ""},
        PublishCase{"FolderNotReplaced", AtTarget::Folder, files::ReplacePolicy::Replace, false,
                    "File could not be written\nout.dt2: Is a directory"}),
    [](const ::testing::TestParamInfo<PublishCase>& info) { return std::string(info.param.name); });

// Leave to replace covers the file seen when the run looked, and no other.
struct SeenCase {
    const char* name;
    std::function<void(const std::string& target)> meanwhile;  // between the look and the publishing
    // False means that publish() must refuse with the "changed while it was being written" text
    // and keep what it finds.
    bool published;
    Bytes left;  // the target's bytes afterwards
};

void PrintTo(const SeenCase& c, std::ostream* os) { *os << c.name; }

class ReplaceOnlyWhatWasSeen : public ::testing::TestWithParam<SeenCase> {};

TEST_P(ReplaceOnlyWhatWasSeen, AnotherFileOrAChangedOneIsKept) {
    const SeenCase& c = GetParam();
    TempDir dir;
    const std::string target = dir / "out.dt2";
    writeFile(target, {'o', 'l', 'd'});
    // The look is taken before the writer exists and handed to it in the options, so that
    // publish() can compare the target with it after meanwhile has run.
    const auto seen = files::seeFile(target);
    ASSERT_TRUE(seen);

    const auto result = writeCell(target, {files::ReplacePolicy::Replace, false, seen}, [&] { c.meanwhile(target); });

    EXPECT_EQ(result.text(),
              c.published ? "" : "Output file changed while it was being written; it is kept\n" + target);
    EXPECT_EQ(readFile(target), c.left);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.dt2"});
}

// "new" is as long as "old", so a comparison of sizes would not notice the exchange.
void writeAnother(const std::string& path) { writeFile(path, {'n', 'e', 'w'}); }

// A target that has vanished does not stop the publishing, as there is no other file to lose; one
// that was exchanged or written to does.
INSTANTIATE_TEST_SUITE_P(Changes, ReplaceOnlyWhatWasSeen,
                         ::testing::Values(SeenCase{"Untouched", [](const std::string&) {}, true, kCell},
                                           SeenCase{"AnotherMovedOverIt",
                                                    [](const std::string& target) {
                                                        // Written beside the target and renamed over it, so
                                                        // the name never goes missing but stands for another
                                                        // file. The rename also takes the ".other" name
                                                        // away, which the check of the folder's listing
                                                        // relies on.
                                                        writeAnother(target + ".other");
                                                        ASSERT_EQ(::rename((target + ".other").c_str(), target.c_str()),
                                                                  0);
                                                    },
                                                    false, Bytes{'n', 'e', 'w'}},
                                           SeenCase{"WrittenToInPlace",
                                                    [](const std::string& target) {
                                                        // The extra byte makes the size go from 3 to 4, a
                                                        // change to the contents with no rename or removal
                                                        // of the name.
                                                        writeFile(target, {'o', 'l', 'd', '+'});
                                                    },
                                                    false, Bytes{'o', 'l', 'd', '+'}},
                                           SeenCase{"RemovedAndAnotherMade",
                                                    [](const std::string& target) {
                                                        ::unlink(target.c_str());
                                                        // The file system may give the new file the inode
                                                        // number that the unlink has just freed, so that
                                                        // number alone need not tell the two files apart.
                                                        writeAnother(target);
                                                    },
                                                    false, Bytes{'n', 'e', 'w'}},
                                           SeenCase{"RemovedMeanwhile",
                                                    [](const std::string& target) { ::unlink(target.c_str()); }, true,
                                                    kCell}),
                         [](const ::testing::TestParamInfo<SeenCase>& info) { return std::string(info.param.name); });

// Nothing but a file or a symbolic link is ever replaced, by any writer.
struct NoFileCase {
    const char* name;
    // Returns 0, or -1 with errno set, as the system calls do; the test reads errno straight after
    // it to decide whether to skip.
    std::function<int(const char* path)> make;
    const char* why;
};

void PrintTo(const NoFileCase& c, std::ostream* os) { *os << c.name; }

class NoFileAtTheTarget : public ::testing::TestWithParam<NoFileCase> {};

TEST_P(NoFileAtTheTarget, IsRefusedWithTheReasonEvenWithLeave) {
    const NoFileCase& c = GetParam();
    TempDir dir;
    const std::string target = dir / "out.dt2";
    // Making a device node takes a privilege that ordinary users lack, so EPERM skips the case.
    // After any other failure nothing stands at the target, and the next check of the listing
    // fails.
    if (c.make(target.c_str()) != 0 && errno == EPERM) GTEST_SKIP() << "no leave to make device nodes here";
    ASSERT_EQ(dir.entries(), std::vector<std::string>{"out.dt2"});

    const auto result = writeCell(target, files::ReplacePolicy::Replace);

    EXPECT_EQ(result.text(), "File could not be written\n" + target + ": " + c.why);
    // lstat looks at the entry itself. It must still be the special file and not a regular file
    // put in its place.
    struct stat info {};
    ASSERT_EQ(::lstat(target.c_str(), &info), 0);
    EXPECT_FALSE(S_ISREG(info.st_mode));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.dt2"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, NoFileAtTheTarget,
                         ::testing::Values(NoFileCase{"CharacterDevice",
                                                      [](const char* p) {
                                                          return ::mknod(p, S_IFCHR | 0666, makedev(1, 3));
                                                      },
                                                      "Is a character device, not a regular file"},
                                           NoFileCase{"Fifo", [](const char* p) { return ::mkfifo(p, 0644); },
                                                      "Is a FIFO, not a regular file"}),
                         [](const ::testing::TestParamInfo<NoFileCase>& info) { return std::string(info.param.name); });

TEST(Publish, AnOutputNeverPublishedLeavesNothing) {
    TempDir dir;
    {
        files::SafeWriter output(dir / "out.dt2", {});
        ASSERT_TRUE(output.open().ok);
        ASSERT_TRUE(output.append(kCell.data(), kCell.size()).ok);
        // The temporary file lies in the target's own folder while the writer is at work. Its
        // count is checked and not its name; the block's end then runs the destructor, which has
        // to remove it.
        EXPECT_EQ(dir.entries().size(), 1u);
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{});
}

// What a replacement takes over from the file it replaces.
struct InheritCase {
    mode_t before;
    mode_t after;
};

void PrintTo(const InheritCase& c, std::ostream* os) { *os << std::oct << c.before << " becomes " << c.after; }

class Replacement : public ::testing::TestWithParam<InheritCase> {};

// The result is compared with both the mode and the ids of the old file, since a replacement is a
// new file that would otherwise carry the defaults of the process that made it.
TEST_P(Replacement, KeepsPermissionsOwnerAndGroupButNoSpecialBits) {
    const InheritCase& c = GetParam();
    TempDir dir;
    const std::string target = dir / "out.dt2";
    writeFile(target, {'o', 'l', 'd'});
    const bool root = ::geteuid() == 0;
    // Root can give the file to ids other than its own, which shows that they are really carried
    // over. Another user cannot give files away, so there the test makes do with its own ids.
    const uid_t owner = root ? 1234 : ::geteuid();
    const gid_t group = root ? 5678 : ::getegid();
    ASSERT_EQ(::chown(target.c_str(), owner, group), 0);
    // Has to follow the chown, which may clear the set-user-ID and set-group-ID bits; in the other
    // order the case 06755 could start without the bits it is about.
    ASSERT_EQ(::chmod(target.c_str(), c.before), 0);

    ASSERT_TRUE(writeCell(target, files::ReplacePolicy::Replace).ok);

    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // 07777 drops the file type but keeps the three special bits. With 0777 a set-user-ID bit
    // carried over by mistake would go unseen.
    EXPECT_EQ(info.st_mode & 07777, c.after);
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(info.st_gid, group);
}

// The expected mode is the old one masked with 0777: 06755 loses set-user-ID and set-group-ID,
// 02750 loses set-group-ID, 01777 loses the sticky bit, and 0640 has nothing to lose.
INSTANTIATE_TEST_SUITE_P(Modes, Replacement,
                         ::testing::Values(InheritCase{06755, 0755}, InheritCase{02750, 0750}, InheritCase{01777, 0777},
                                           InheritCase{0640, 0640}));

// Gives the process ID of a child that has exited and been reaped. Without the waitpid the child
// would remain as a zombie, whose ID still counts as existing. _exit keeps the child from running
// the exit handlers and flushing the buffers it shares in copy with the test.
pid_t aProcessThatHasEnded() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(TemporaryFiles, AWriterRemovesThoseOfEndedWritersOfItsTargetOnly) {
    TempDir dir;
    const std::string target = dir / "out.dt2";
    const pid_t ended = aProcessThatHasEnded();
    // Drops the folder from the prefix, as the listing holds bare names, and adds an ending to
    // make a full file name.
    const auto nameOf = [](const std::string& prefix) { return prefix.substr(prefix.rfind('/') + 1) + "abcdef"; };
    const std::string stale = nameOf(files::temporaryFilePrefix(target, ended));
    // The parent stands for another writer still at work on the same target: a process that is
    // running and is not this one.
    const std::string living = nameOf(files::temporaryFilePrefix(target, ::getppid()));
    // Its writer has ended as well, but it belongs to another target, so a writer of out.dt2 must
    // leave it alone.
    const std::string otherTarget = nameOf(files::temporaryFilePrefix(dir / "other.dt2", ended));
    for (const auto& name : {stale, living, otherTarget}) writeFile(dir / name, {'t', 'm', 'p'});

    ASSERT_TRUE(writeCell(target, files::ReplacePolicy::KeepExisting).ok);

    std::vector<std::string> expected{"out.dt2", living, otherTarget};
    // The names contain process IDs, so their order is not known beforehand and the expected list
    // is sorted to match the listing.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.entries(), expected);
}

TEST(ConvertRun, ADanglingLinkAtTheOutputIsAnOutputThatExists) {
    TempDir dir;
    writeSyntheticCell(dir / "in.dt1", dted::SyntheticCell{2, 1201, '1'});
    ASSERT_EQ(::symlink("nowhere.dt1", (dir / "out.dt1").c_str()), 0);
    bool asked = false;
    // The callback answers the question whether to replace the output. Its refusal must give
    // Declined and leave the link as it was; a check that followed the link would find no file and
    // not ask at all, which is why asked is recorded.
    const auto outcome = dted::runConvertCommand(dir / "in.dt1", dir / "out.dt1", [&](const std::string&) {
        asked = true;
        return false;
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(outcome.status, dted::ConvertStatus::Declined);
    EXPECT_EQ(linkTarget(dir / "out.dt1"), "nowhere.dt1");
}

}  // namespace
