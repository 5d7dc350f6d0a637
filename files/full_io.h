// Whole-buffer reads and writes over POSIX descriptors, resuming after
// interrupted and partial transfers.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace files {

// Bytes read before end of file; -1 on an error (errno set).
ssize_t readFully(int fd, void* buffer, std::size_t length);

// True when every byte was written; false on an error (errno set).
bool writeFully(int fd, const void* buffer, std::size_t length);

}  // namespace files
