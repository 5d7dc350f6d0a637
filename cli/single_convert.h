#pragma once

#include <string>

// Converts or copies one cell, reports the outcome on stderr and gives the
// exit status: 0 written, 1 failed or not replaced.
int convertOneCell(const std::string& input, const std::string& output, bool force);
