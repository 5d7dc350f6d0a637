// What `harlune` is asked to do by its arguments: answer --help or
// --version on stdout without a window, or open the window, with a cell
// in the Load field when one is named.
#pragma once

#include <string>

enum class StartForm { Window, Help, Version, UsageError };

struct StartRequest {
    StartForm form = StartForm::Window;
    std::string cell;   // the cell to load, or ""
    std::string error;  // why the arguments make no sense
};

StartRequest parseStartArguments(int argc, const char* const* argv);

const char* startUsageText();
