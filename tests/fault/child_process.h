// Runs a program as a child process under conditions a test sets up: a
// file-size limit that makes writes fail as on a full disk, and extra
// environment variables (a preloaded shim).
#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

namespace fault {

// The child starts as from a shell: every signal at its default, none
// blocked, so that the program itself must guard against those that would
// kill it mid-write.
struct ChildConditions {
    // Bytes a file may grow to, as with `ulimit -f`.
    rlim_t fileSizeLimit = RLIM_INFINITY;
    // Descriptors the child may hold, as with `ulimit -n`.
    rlim_t openFileLimit = RLIM_INFINITY;
    // Its stdout and stderr a pipe that nobody reads any more.
    bool outputClosed = false;
    // In a process group of its own, as a shell starts a job.
    bool ownProcessGroup = false;
    std::vector<std::string> environment;  // NAME=value, added to the child's
    // Seconds after which a child still running is ended by SIGALRM, so that
    // a hang fails its test instead of stalling the run; 0 for none.
    unsigned hangLimitSeconds = 0;
};

struct ChildResult {
    int exitCode;        // -1 when the child did not exit normally
    int signal;          // the signal that ended the child, or 0
    std::string output;  // stdout and stderr together
    long peakMemoryKb;   // largest resident set of the child and its waited-for children
};

ChildResult runChild(const std::vector<std::string>& arguments, const ChildConditions& conditions = {});

}  // namespace fault
