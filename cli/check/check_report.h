// How harlune-check tells what it found: a line per finding and per cell
// for people, one JSON object a line for scripts. The README lists both.
#pragma once

#include <string>

#include "dted/cell_check.h"

namespace cli {

// Counts over a whole run.
struct CheckTally {
    int cells = 0;
    int soundCells = 0;
    int errors = 0;
    int warnings = 0;
    int seams = 0;

    // `seams`: the seams that do not match which the cell is part of.
    void add(const dted::CellCheck& cell, bool strict, int seams);
    bool passed(bool strict) const { return errors == 0 && (!strict || warnings == 0); }
};

// A finding's line: "PATH: WHERE: error RULE: FOUND; wants WANTS".
std::string findingText(const std::string& path, const dted::Finding& finding);
// A cell's line: "PATH: sound" or "PATH: 2 errors, 1 warning"; a cell part
// of a seam that does not match is not sound, whatever its own findings.
std::string cellText(const dted::CellCheck& cell, bool strict, int seams);
std::string runText(const CheckTally& tally);

std::string findingJson(const std::string& path, const dted::Finding& finding);
std::string cellJson(const dted::CellCheck& cell, bool strict, int seams);
std::string runJson(const CheckTally& tally, bool strict);

}  // namespace cli
