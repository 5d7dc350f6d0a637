// Turns the batch's INPUTs into the list of cells to convert, each with the
// path its Level 2 cell goes to.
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
};

struct CellSearch {
    std::vector<CellJob> cells;          // in the order given, each folder's cells by name
    std::vector<BatchFailure> failures;  // folders that could not be read or held no cell, clashing outputs
};

// A file INPUT is taken as a cell whatever its name (the Convert command then
// judges it); a folder INPUT is searched, subfolders included, for files whose
// extension reads DT1 in any case.
CellSearch findCells(const std::vector<std::string>& inputs, const std::string& outputFolder);
