#pragma once

#include <string>

// What one Convert run came to, worded as the command line shows it.
struct CellReport {
    bool written;
    std::string text;  // the outcome message, then the path it concerns
};

// Converts or copies one cell; an existing output is replaced only when
// `force` is set.
CellReport convertCell(const std::string& input, const std::string& output, bool force);

// Converts or copies one cell, reports the outcome on stderr (a success only
// when not `quiet`) and gives the exit status: 0 written, 1 failed or not
// replaced.
int convertOneCell(const std::string& input, const std::string& output, bool force, bool quiet);
