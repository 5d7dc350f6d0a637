// Folders made for outputs, and what a power cut must not take of them: a
// file reported written must still be found from the folder the run began in.
#pragma once

#include <string>
#include <vector>

#include "files/result.h"

namespace files {

// The folder holding `path`: "." for a bare name, "/" for one at the root.
std::string parentFolder(const std::string& path);

// Flushes the folder's entries to the disk. A file system that cannot flush
// a folder (EINVAL) has nothing to flush. False with errno set on a failure.
// The system's own: posix/folder_sync.cpp, win32/folder_sync.cpp.
bool syncFolder(const std::string& folder);

// The folders on the way to `folder` that do not exist yet, from `folder`
// up, then the existing one above the topmost of them: every folder whose
// entries a file under `folder` needs flushed. Empty when `folder` exists.
std::vector<std::string> foldersToBeMade(const std::string& folder);

// Flushes each folder; "File could not be written" with the folder and the
// reason for the first that fails.
Result syncFolders(const std::vector<std::string>& folders);

}  // namespace files
