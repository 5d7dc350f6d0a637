/*
 * Decides whether a path may take an output by comparing file records, not names. A run's inputs
 * are recorded first through filesRead; lookAtOutput then sets what stands at the path against
 * them. The record it returns lets a later look tell whether the file has changed.
 */
#include "files/output_target.h"

#include "files/messages.h"

namespace files {

namespace {

// Null for a regular file and also for a symbolic link, which may both be replaced.
const char* notAFile(mode_t mode) {
    if (S_ISDIR(mode)) return "Is a directory";
    if (S_ISCHR(mode)) return "Is a character device, not a regular file";
    if (S_ISBLK(mode)) return "Is a block device, not a regular file";
    if (S_ISFIFO(mode)) return "Is a FIFO, not a regular file";
    if (S_ISSOCK(mode)) return "Is a socket, not a regular file";
    return nullptr;
}

}  // namespace

bool SeenFile::sameFile(const FileStatus& now) const {
    return now.st_dev == status.st_dev && now.st_ino == status.st_ino;
}

bool SeenFile::unchanged(const FileStatus& now) const {
    // The change time is compared to the nanosecond, as a rewrite may keep the size and fall
    // within the same second.
    return sameFile(now) && now.st_size == status.st_size && now.st_ctim.tv_sec == status.st_ctim.tv_sec &&
           now.st_ctim.tv_nsec == status.st_ctim.tv_nsec;
}

std::optional<SeenFile> seeFile(const std::string& path) {
    SeenFile seen;
    if (::lstat(path.c_str(), &seen.status) != 0) return std::nullopt;
    return seen;
}

std::vector<SeenFile> filesRead(const std::vector<std::string>& paths) {
    std::vector<SeenFile> read;
    for (const auto& path : paths) {
        SeenFile seen;
        // stat follows links to the file whose bytes are read; a path that fails is left out.
        if (::stat(path.c_str(), &seen.status) == 0) read.push_back(seen);
    }
    return read;
}

OutputLook lookAtOutput(const std::string& path, const std::vector<SeenFile>& read) {
    OutputLook look;
    // A path that cannot be looked at cannot be written either; creating
    // the file says why.
    look.existing = seeFile(path);
    if (!look.existing) return look;
    const struct stat& status = look.existing->status;
    if (const char* why = notAFile(status.st_mode)) {
        look.refusal = Result::failure(text::kCouldNotWrite, path + ": " + why);
        return look;
    }
    // `status` describes a link itself, so a symbolic link to an input passes, while a hard link
    // shares its inode and is refused.
    for (const auto& file : read) {
        if (file.sameFile(status)) {
            look.refusal = Result::failure(text::kCouldNotWrite, path + ": " + text::kIsFileRead);
            return look;
        }
    }
    return look;
}

}  // namespace files
