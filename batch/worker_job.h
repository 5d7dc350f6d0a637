// The report a worker process sends back to the batch, the same for forked
// and started workers.
#pragma once

#include <optional>
#include <string>

#include "batch/cell_report.h"

namespace batch {

// The report as the worker sends it.
std::string encodeReport(const CellReport& report);

// The report in what a worker sent, or none when it ended without one.
std::optional<CellReport> decodeReport(const std::string& said);

}  // namespace batch
