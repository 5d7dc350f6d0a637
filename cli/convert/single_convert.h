#pragma once

#include <string>

#include "batch/cell_report.h"

namespace cli {

// Converts or copies one cell as the options say; given `opened`, the input
// cell already open (one unpacked from an archive), read from its start.
batch::CellReport convertCell(const std::string& input, const std::string& output, const batch::CellOptions& options,
                              int opened = -1);

// Converts or copies one cell, reports the outcome on stderr (a success only
// when not `quiet`) and gives the exit status: 0 written, 1 failed or not
// replaced. A stop signal removes the temporary file and ends the process by
// that signal.
int convertOneCell(const std::string& input, const std::string& output, const batch::CellOptions& options, bool quiet);

}  // namespace cli
