#pragma once

#include <string>

// How every cell of a run is written.
struct CellOptions {
    bool force = false;          // replace an existing output
    bool acceptDamaged = false;  // convert a damaged input anyway
    bool sync = false;           // flush the output and its folder before reporting it written
    bool skipExisting = false;   // an output that exists, or appears meanwhile, is left alone as skipped
};

// What one Convert run came to, worded as the command line shows it.
struct CellReport {
    bool written;
    std::string text;      // the outcome message, then the path it concerns, escaped for the terminal
    bool skipped = false;  // not written, and no failure: the output was there (skipExisting)
    bool empty = false;    // nothing to write: a made cell whose posts would all be void
};

// Converts or copies one cell as the options say; given `opened`, the input
// cell already open (one unpacked from an archive), read from its start.
CellReport convertCell(const std::string& input, const std::string& output, const CellOptions& options,
                       int opened = -1);

// Converts or copies one cell, reports the outcome on stderr (a success only
// when not `quiet`) and gives the exit status: 0 written, 1 failed or not
// replaced. A stop signal removes the temporary file and ends the process by
// that signal.
int convertOneCell(const std::string& input, const std::string& output, const CellOptions& options, bool quiet);
