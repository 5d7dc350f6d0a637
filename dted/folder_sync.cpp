/*
 * Makes newly created folders durable by syncing the folders whose entries changed.
 * foldersToBeMade goes first, while the folders are still missing, and its list is for syncFolders
 * once they exist.
 */
#include "folder_sync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "messages.h"

namespace dted {

namespace {

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

std::string parentFolder(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : trimmed.substr(0, slash);
}

bool syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // EINVAL means the file system cannot sync a folder, which counts as done.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    // close may change errno, which syncFolders reads for its message.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return synced;
}

std::vector<std::string> foldersToBeMade(const std::string& folder) {
    std::vector<std::string> folders;
    std::string path = folder.empty() ? "." : folder;
    while (!exists(path)) {
        folders.push_back(path);
        const std::string parent = parentFolder(path);
        if (parent == path) break;
        path = parent;
    }
    // The nearest existing folder gains an entry too: with /a present, /a/b/c gives /a/b/c, /a/b
    // and /a.
    if (!folders.empty()) folders.push_back(path);
    return folders;
}

Result syncFolders(const std::vector<std::string>& folders) {
    for (const auto& folder : folders) {
        if (!syncFolder(folder)) return Result::failure(text::kCouldNotWrite, systemReason(folder, errno));
    }
    return Result::success();
}

}  // namespace dted
