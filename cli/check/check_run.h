// harlune-check's run: each cell read and checked, a few at once, then the
// seams between them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dted/cell_check.h"

namespace cli {

// Reads the file at `path` through a small buffer into the checker.
dted::CellCheck checkCellFile(const std::string& path, dted::CheckLimits limits);

// Checks each cell inside the archive at `path` in turn, each named
// PATH/ENTRY (a gzipped cell PATH/its name without .gz), and hands each to `report`. An
// entry that is damaged or whose name is refused becomes a cell with an
// "unreadable" finding, and the rest go on. False when the archive holds
// no cell at all.
bool checkArchive(const std::string& path, dted::CheckLimits limits, std::vector<dted::CellCheck>& checks,
                  const std::function<void(const dted::CellCheck&)>& report);

// Checks every cell, up to `jobs` at once, and hands each result to
// `report` in the order given, as soon as it and those before it are done.
std::vector<dted::CellCheck> checkCells(const std::vector<std::string>& paths, dted::CheckLimits limits, int jobs,
                                        const std::function<void(const dted::CellCheck&)>& report);

}  // namespace cli
