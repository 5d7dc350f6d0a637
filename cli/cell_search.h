// Turns the batch's INPUTs into the list of cells to convert, each with the
// path its output cell goes to.
#pragma once

#include <string>
#include <vector>

struct CellJob {
    std::string input;
    std::string output;
};

// Something that went wrong, with the path it concerns.
struct BatchFailure {
    std::string path;
    std::string text;  // the message, then any further lines, escaped for the terminal

    // The first line.
    std::string message() const;
    // The further lines but any that only repeat the path, joined by newlines.
    std::string detail() const;
};

// Something the user should know that is no failure.
struct SearchNote {
    std::string path;
    std::string text;
};

struct CellSearch {
    std::vector<CellJob> cells;          // in the order given, each folder's cells by name
    std::vector<BatchFailure> failures;  // folders that could not be read or held no cell, clashing outputs
    std::vector<SearchNote> notes;       // linked folders met and not followed
};

// A file INPUT is taken as a cell whatever its name (the Convert command then
// judges it) and goes to OUTDIR/its name. A folder INPUT, linked or not, is
// searched, subfolders included but not linked ones, for files whose
// extension reads DT0, DT1 or DT2 in any case; its cells go under OUTDIR/the
// folder's name, or straight under OUTDIR for ".", as `cp -r` copies. Each
// output is named as its input but for the last character, which becomes
// `level`.
CellSearch findCells(const std::vector<std::string>& inputs, const std::string& outputFolder, int level);
