// Runs a program as a child process under conditions a test sets up: a
// file-size limit that makes writes fail as on a full disk, and extra
// environment variables (a preloaded shim).
#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

namespace fault {

struct ChildConditions {
    // Bytes a file may grow to; SIGXFSZ is ignored, so a write past it fails
    // with EFBIG instead of killing the child.
    rlim_t fileSizeLimit = RLIM_INFINITY;
    std::vector<std::string> environment;  // NAME=value, added to the child's
    // Seconds after which a child still running is ended by SIGALRM, so that
    // a hang fails its test instead of stalling the run; 0 for none.
    unsigned hangLimitSeconds = 0;
};

struct ChildResult {
    int exitCode;        // -1 when the child did not exit normally
    std::string output;  // stdout and stderr together
    long peakMemoryKb;   // largest resident set of the child and its waited-for children
};

ChildResult runChild(const std::vector<std::string>& arguments, const ChildConditions& conditions = {});

}  // namespace fault
