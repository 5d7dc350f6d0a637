// One whole Convert run, from the two paths to its outcome, with no window:
// the window and the command line both drive it and only show what it says.
#pragma once

#include <functional>
#include <string>

#include "files/result.h"

namespace dted {

enum class ConvertStatus { Written, Declined, Failed };

struct ConvertOutcome {
    ConvertStatus status;
    files::Result result;    // the message to show: success or the failure
    int damagedRecords = 0;  // written: how many input records were damaged (converted after a Yes)
    std::string trusted{};   // written: the header's rules taken on trust, by name
};

// Asked, with the question's text, before an existing output is replaced;
// true replaces it.
using OverwriteQuestion = std::function<bool(const std::string& question)>;

// Asked, with what the record check found, before a damaged input is
// converted anyway; true converts it. Left empty, damaged input is refused.
using DamageQuestion = std::function<bool(const files::Result& damage)>;

struct RunOptions {
    bool sync = false;  // flush the output and its folder before reporting it written
    int input = -1;     // the input cell already open (one unpacked from an archive), read from its start
};

// The extension (the text after the last '.') reads "DT" and one more
// character once upper-cased.
bool passesExtensionTest(const std::string& path);

// The last character of the path as typed.
char levelOf(const std::string& path);

// Names, levels, existence, read, the level and record checks, the
// overwrite question, then the converted cell streamed to a temporary file
// that takes the output's name once complete. Equal levels copy the cell as
// it stands; Levels 0, 1 and 2 convert both ways.
ConvertOutcome runConvertCommand(const std::string& inputPath, const std::string& outputPath,
                                 const OverwriteQuestion& mayOverwrite, const DamageQuestion& mayConvertDamaged = {},
                                 RunOptions options = {});

}  // namespace dted
