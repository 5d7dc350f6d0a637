/*
 * Lists the folders an output's path still lacks, then flushes such a list in order, stopping at
 * the first failure. The list has to be taken before the folders are made, since afterwards it
 * comes back empty.
 */
#include "files/folder_sync.h"

#include <cerrno>

#include "files/file_access.h"
#include "files/messages.h"
#include "files/path_separators.h"

namespace files {

namespace {

bool exists(const std::string& path) {
    const PathKind kind = pathKind(path);
    return kind == PathKind::Folder || kind == PathKind::Other;
}

}  // namespace

std::string parentFolder(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && isFolderSeparator(trimmed.back())) trimmed.pop_back();
    const auto slash = trimmed.find_last_of(kFolderSeparators);
    if (slash == std::string::npos) return ".";
    return slash == 0 ? trimmed.substr(0, 1) : trimmed.substr(0, slash);
}

std::vector<std::string> foldersToBeMade(const std::string& folder) {
    std::vector<std::string> folders;
    std::string path = folder.empty() ? "." : folder;
    // With only `out` there, `out/a/b` gives `out/a/b`, `out/a` and then `out`, whose entries gain
    // `a`.
    while (!exists(path)) {
        folders.push_back(path);
        const std::string parent = parentFolder(path);
        // `/` and `.` are their own parents; without this the climb would not end.
        if (parent == path) break;
        path = parent;
    }
    if (!folders.empty()) folders.push_back(path);
    return folders;
}

Result syncFolders(const std::vector<std::string>& folders) {
    for (const auto& folder : folders) {
        if (!syncFolder(folder)) return Result::failure(text::kCouldNotWrite, systemReason(folder, errno));
    }
    return Result::success();
}

}  // namespace files
