/*
 * Creates the output's folder, converts the cell, and packs the report into a string whose first
 * byte tells success from failure and whose remainder is the text.
 */
#include "worker_job.h"

#include <filesystem>

#include "result.h"
#include "terminal_text.h"

namespace fs = std::filesystem;

namespace {

constexpr char kWritten = 'W';
constexpr char kFailed = 'F';

}  // namespace

CellReport convertIntoFolder(const CellJob& job, const CellOptions& options) {
    const fs::path folder = fs::u8path(job.output).parent_path();
    std::error_code error;
    // A bare file name has no parent, and there is then nothing to create.
    if (!folder.empty()) fs::create_directories(folder, error);
    if (error) {
        return {false, "Folder could not be created\n" +
                           escapedForTerminal(dted::systemReason(folder.u8string(), error.value()))};
    }
    return convertCell(job.input, job.output, options);
}

std::string encodeReport(const CellReport& report) { return (report.written ? kWritten : kFailed) + report.text; }

std::optional<CellReport> decodeReport(const std::string& said) {
    // A lone F is still a report, with empty text; only a missing or unknown first byte gives
    // none.
    if (said.empty() || (said[0] != kWritten && said[0] != kFailed)) return std::nullopt;
    return CellReport{said[0] == kWritten, said.substr(1)};
}
