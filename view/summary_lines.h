// What a cell holds as labelled lines of text, the same in the terminal and
// in the preview window.
#pragma once

#include <string>
#include <vector>

#include "dted/cell_summary.h"

namespace view {

struct SummaryLine {
    std::string label;
    std::string value;
};

std::vector<SummaryLine> summaryLines(const dted::CellSummary& summary);

// The lines with their values aligned in one column, each indented by two spaces.
std::string alignedText(const std::vector<SummaryLine>& lines);

// Signed degrees as "45.123456 N" or "10.500000 W".
std::string degreesText(double angle, char positive, char negative);

}  // namespace view
