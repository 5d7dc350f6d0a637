// The file-system calls made to read files and look at paths, one seam for
// the operating system's own: POSIX descriptors in
// posix/file_access.cpp; on Windows UTF-8 paths made UTF-16 (and long paths
// reachable) in win32/file_access.cpp. Descriptors are the C library's, so
// readFully and writeFully take them on either.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace files {

// A descriptor reading `path`, or -1. A FIFO with no writer reads as empty
// rather than holding the run.
int openForReading(const std::string& path);

// A descriptor of its own for the file open on `fd` (a file unpacked
// into memory), to be read from its start; -1 on an error.
int reopenForReading(int fd);

// Closes `fd`, keeping the error of the call that failed before.
void closeKeepingError(int fd);

// Bytes read from `offset` on before end of file, resuming after partial
// transfers; -1 on an error.
ssize_t readFullyAt(int fd, void* buffer, std::size_t length, off_t offset);

// Where the ranges, lying end to end from `offset`, are filled in one call
// (a run of rows a little apart, the bytes between them into a scratch
// range): true once every range is full, resuming after a short read; false
// when the file ends or fails first.
struct ReadRange {
    void* into;
    std::size_t length;
};
bool readRangesAt(int fd, const ReadRange* ranges, int count, off_t offset);

// The most ranges readRangesAt takes at once.
constexpr int kMostReadRanges = 1024;

// The size of the file open on `fd`, or -1 when it is not a regular file.
long long regularFileSize(int fd);

// The length of whatever file is open on `fd` (0 for a pipe), or -1.
long long fileLength(int fd);

// A file that lives in memory only (on Windows, a temporary file the system
// keeps in its cache), open for reading and writing, gone once closed; -1 on
// an error.
int createMemoryFile(const char* name);

// Moves `fd` back to the file's start; false on an error.
bool rewindFile(int fd);

enum class PathKind { Missing, Folder, Other, Unreachable };

// What `path` names, following links; Missing covers a path through a file.
PathKind pathKind(const std::string& path);

// "path: reason" for the call of this seam that failed last in this thread.
std::string lastFailure(const std::string& path);

}  // namespace files
