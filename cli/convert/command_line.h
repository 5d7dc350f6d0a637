// What harlune-convert is asked to do, read from its arguments.
#pragma once

#include <string>
#include <vector>

namespace cli {

enum class CommandForm { Help, Version, Single, Batch };

struct CommandLine {
    CommandForm form = CommandForm::Single;
    std::vector<std::string> paths;  // INPUT and OUTPUT, or the batch's INPUTs
    std::string outputFolder;        // -o, the batch's OUTDIR
    int jobs = 0;                    // -j; 0 means one per core
    int level = 2;                   // --level, the batch's output level
    bool force = false;
    bool acceptDamaged = false;
    bool skipExisting = false;  // the batch leaves existing outputs alone and counts them as skipped
    bool sync = false;          // --sync
    bool quiet = false;
    bool progressLines = false;  // the batch's progress as tab-separated lines on stdout
    int shardIndex = 0;          // --shard K/N: the outputs whose place in the sorted list is K modulo N
    int shardCount = 1;
    std::string usageError;      // why the arguments make no sense; empty when they do
};

CommandLine parseCommandLine(int argc, const char* const* argv);

const char* usageText();

inline const char* const kProgramName = "harlune-convert";

}  // namespace cli
