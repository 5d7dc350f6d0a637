// One cell of a batch as a worker process converts it, and the report it
// sends back to the batch, the same for forked and started workers.
#pragma once

#include <optional>
#include <string>

#include "cell_search.h"
#include "single_convert.h"

// Converts the cell, creating the output's folder first.
CellReport convertIntoFolder(const CellJob& job, const CellOptions& options);

// The report as the worker sends it.
std::string encodeReport(const CellReport& report);

// The report in what a worker sent, or none when it ended without one.
std::optional<CellReport> decodeReport(const std::string& said);
