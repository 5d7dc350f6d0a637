// The rules every file Harlune writes follows, whatever the program writing
// it: what may stand at an output's path, and which file leave to replace
// covers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/file_status.h"
#include "files/result.h"

namespace files {

// A file as a run saw it: enough to tell it from one that takes its name later.
struct SeenFile {
    FileStatus status{};

    // The same file: its device and inode.
    bool sameFile(const FileStatus& now) const;
    // The same file, of the same size and change time: nobody wrote to it,
    // renamed another over it or changed its owner or modes since.
    bool unchanged(const FileStatus& now) const;
};

// The file at `path`, the link itself where it is a symbolic link; none when
// nothing is there or it cannot be looked at.
std::optional<SeenFile> seeFile(const std::string& path);

// The files a run reads, through their links: no output may be one of them,
// leave to replace or not.
std::vector<SeenFile> filesRead(const std::vector<std::string>& paths);

struct OutputLook {
    Result refusal;                    // not ok: nothing may be written at the path, whatever the leave
    std::optional<SeenFile> existing;  // what stands there: replaced only with leave
};

// Nothing at the path: a new file. A regular file or a symbolic link (the
// link, wherever it points): an existing output. A folder, device, FIFO or
// socket, or one of `read` (the same device and inode, a hard link of it
// included): refused, "File could not be written" and the path with why.
OutputLook lookAtOutput(const std::string& path, const std::vector<SeenFile>& read = {});

}  // namespace files
