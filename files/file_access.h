// The file-system calls the cell store makes to read a cell and look at
// paths, one seam for the operating system's own: POSIX descriptors in
// file_access_posix.cpp; on Windows UTF-8 paths made UTF-16 (and long paths
// reachable) in file_access_win32.cpp. Descriptors are the C library's, so
// readFully and writeFully take them on either.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace files {

// A descriptor reading `path`, or -1. A FIFO with no writer reads as empty
// rather than holding the run.
int openForReading(const std::string& path);

// A descriptor of its own for the file open on `fd` (a cell unpacked into
// memory), to be read from its start; -1 on an error.
int reopenForReading(int fd);

// Closes `fd`, keeping the error of the call that failed before.
void closeKeepingError(int fd);

// Bytes read from `offset` on before end of file, resuming after partial
// transfers; -1 on an error.
ssize_t readFullyAt(int fd, void* buffer, std::size_t length, off_t offset);

// The size of the file open on `fd`, or -1 when it is not a regular file.
long long regularFileSize(int fd);

enum class PathKind { Missing, Folder, Other, Unreachable };

// What `path` names, following links; Missing covers a path through a file.
PathKind pathKind(const std::string& path);

// "path: reason" for the call of this seam that failed last in this thread.
std::string lastFailure(const std::string& path);

}  // namespace files
