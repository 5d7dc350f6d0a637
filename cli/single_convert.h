#pragma once

#include <string>

// What one Convert run came to, worded as the command line shows it.
struct CellReport {
    bool written;
    std::string text;  // the outcome message, then the path it concerns, escaped for the terminal
};

struct CellOptions {
    bool force = false;  // replace an existing output
    bool sync = false;   // flush the output and its folder before reporting it written
};

// Converts or copies one cell.
CellReport convertCell(const std::string& input, const std::string& output, const CellOptions& options);

// Converts or copies one cell, reports the outcome on stderr and gives the
// exit status: 0 written, 1 failed or not replaced. A stop signal removes the
// temporary file and ends the process by that signal.
int convertOneCell(const std::string& input, const std::string& output, const CellOptions& options);
