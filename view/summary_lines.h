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

// The column at which alignedText sets the values.
std::size_t valueColumn(const std::vector<SummaryLine>& lines);

// `text` with every line longer than `columns` broken at its last space
// that fits, or where no space does at `columns`, the rest following on
// lines of their own indented by `indent` spaces, so that no line is wider
// than `columns`. Columns are counted in bytes, so a UTF-8 character,
// never split, counts for as many as it takes bytes.
std::string wrappedText(const std::string& text, std::size_t columns, std::size_t indent);

// Signed degrees as "45.123456 N" or "10.500000 W".
std::string degreesText(double angle, char positive, char negative);

}  // namespace view
