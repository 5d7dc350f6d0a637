/*
 * Carries a cell's report between processes as one string, a letter for the outcome and then the
 * text unchanged, and tells by that first letter whether a report came at all.
 */
#include "batch/worker_job.h"

namespace batch {

namespace {

constexpr char kWritten = 'W';
constexpr char kFailed = 'F';
constexpr char kSkipped = 'S';
constexpr char kEmpty = 'E';
constexpr char kWarned = 'w';  // written, with a warning

}  // namespace

std::string encodeReport(const CellReport& report) {
    // The order decides when several flags are set: written wins over skipped, skipped over empty.
    // A warning counts only on a written cell.
    const char outcome = report.written   ? (report.warned ? kWarned : kWritten)
                         : report.skipped ? kSkipped
                         : report.empty   ? kEmpty
                                          : kFailed;
    return outcome + report.text;
}

std::optional<CellReport> decodeReport(const std::string& said) {
    // Nothing sent becomes a zero byte, which matches no outcome letter.
    const char outcome = said.empty() ? '\0' : said[0];
    if (outcome != kWritten && outcome != kWarned && outcome != kFailed && outcome != kSkipped && outcome != kEmpty)
        return std::nullopt;
    return CellReport{outcome == kWritten || outcome == kWarned, said.substr(1), outcome == kSkipped, outcome == kEmpty,
                      outcome == kWarned};
}

}  // namespace batch
