// What harlune-convert is asked to do, read from its arguments.
#pragma once

#include <string>
#include <vector>

enum class CommandForm { Help, Single, Batch };

struct CommandLine {
    CommandForm form = CommandForm::Single;
    std::vector<std::string> paths;  // INPUT and OUTPUT, or the batch's INPUTs
    std::string outputFolder;        // -o, the batch's OUTDIR
    int jobs = 0;                    // -j; 0 means one per core
    bool force = false;
    bool sync = false;  // --sync
    bool quiet = false;
    std::string usageError;  // why the arguments make no sense; empty when they do
};

CommandLine parseCommandLine(int argc, const char* const* argv);

const char* usageText();
