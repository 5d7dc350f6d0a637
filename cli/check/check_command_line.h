// What harlune-check is asked to do, read from its arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli {

enum class CheckForm { Report, Help, Version };

struct CheckCommand {
    CheckForm form = CheckForm::Report;
    std::vector<std::string> inputs;  // cells and folders
    bool json = false;
    bool strict = false;                   // a warning fails the run too
    std::optional<double> maxVoidPercent;  // --max-void N%
    int jobs = 0;                          // -j; 0 means one per core
    std::string usageError;                // why the arguments make no sense; empty when they do
};

CheckCommand parseCheckCommandLine(int argc, const char* const* argv);

const char* checkUsageText();

}  // namespace cli
