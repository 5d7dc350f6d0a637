// A cell converted between levels the plain way: post by post from the
// rule, with nothing shared with the converter but the file layout. The
// tests and the fuzz target compare the converter's output with it byte
// for byte.
#pragma once

#include <vector>

namespace model {

using Bytes = std::vector<unsigned char>;

// The converted cell (header and data area) that a cell file of Level
// `from`, starting at its UHL, must become at Level `to`. The input's
// counts and intervals must allow the change.
Bytes convertedCell(const Bytes& input, int from, int to);

// Whether data record d of the cell is damaged: sentinel, longitude count or
// checksum off.
bool recordDamaged(const Bytes& cell, int d);

}  // namespace model
