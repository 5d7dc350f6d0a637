// What a run keeps of a file to tell it from one that takes its name later:
// the system's own record of it.
#pragma once

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace files {

#ifdef _WIN32
// The volume and file index name the file as a device and inode do; the
// change time moves on every write, rename and change of attributes.
struct FileStatus {
    unsigned long volume = 0;
    unsigned long long index = 0;
    long long size = 0;
    long long changed = 0;
    unsigned long attributes = 0;
};
#else
using FileStatus = struct stat;
#endif

}  // namespace files
