// Writing any file (cells, pictures, world files) so that no reader ever
// sees half of it and nothing is replaced that must not be.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "files/output_target.h"
#include "files/result.h"

namespace files {

enum class ReplacePolicy { KeepExisting, Replace };

struct WriteOptions {
    WriteOptions() = default;
    WriteOptions(ReplacePolicy replacePolicy, bool syncFirst = false, std::optional<SeenFile> seenFile = std::nullopt)
        : replace(replacePolicy), sync(syncFirst), seen(std::move(seenFile)) {}

    ReplacePolicy replace = ReplacePolicy::KeepExisting;
    bool sync = false;  // flush the file before it takes the target's name, and the folder after
    // With Replace, the file the leave was given for, as the run saw it
    // (lookAtOutput); unset, the one at the target when open() runs. Any
    // other file at the target when the file is published is kept.
    std::optional<SeenFile> seen;
};

// A file being written: a temporary file beside `target`, published under the
// target's name only by publish(); destroyed unpublished, it removes the file.
class SafeWriter {
public:
    SafeWriter(std::string target, WriteOptions options);
    ~SafeWriter();
    SafeWriter(const SafeWriter&) = delete;
    SafeWriter& operator=(const SafeWriter&) = delete;

    // Refuses a target that is no place for a file (lookAtOutput), then
    // creates the temporary file, first removing those of writers of the
    // same target that no longer run. "File could not be opened" + path: reason.
    Result open();
    // Asks the file system for room for `length` bytes before they are
    // appended: writing into room already given costs less than growing the
    // file a block at a time. Only a hint; the file's length is what is
    // appended, and where the room is refused the writes find out for
    // themselves.
    void reserve(std::uint64_t length);
    // "File could not be written" + path: reason.
    Result append(const unsigned char* bytes, std::size_t n);
    // Mode and owner, optional flush, rename (refused if the name is taken,
    // unless Replace), optional folder flush. A name taken by then:
    // "Output file exists; use --force to replace it" + path; the file to
    // replace swapped for another or written to meanwhile: "Output file
    // changed while it was being written; it is kept" + path.
    Result publish();

private:
    Result writeFailure() const;
    Result takeTargetName();
    Result takeFreeName();
    Result replaceSeenFile();
    void forgetPending();

    std::string target_;
    WriteOptions options_;
    std::optional<SeenFile> replaced_;  // the file that may be replaced
    std::string temporary_;
    int fd_ = -1;
    bool published_ = false;
};

// Temporary files are "<folder>/.<name>.harlune-<host>-<pid>-XXXXXX": the
// name cut short where the whole would be too long, <host> a tag of this
// machine's name, <pid> the writing process.
inline const char* const kTemporaryMarker = ".harlune-";
constexpr std::size_t kTemporaryUniqueLength = 6;

// The path of every temporary file that process `writer` makes for `target`,
// up to its unique part.
std::string temporaryFilePrefix(const std::string& target, pid_t writer);

// Removes the temporary files for `target` left by `writer`.
void removeTemporaryFiles(const std::string& target, pid_t writer);

// The path of the temporary file this process is filling, or "" when none.
// Async-signal-safe to read, so a signal handler can remove it.
const char* pendingTemporaryFile();

}  // namespace files
