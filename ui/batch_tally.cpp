/*
 * Splits a report line at its tabs and lets the first field choose which counter, value or list of
 * the tally it changes.
 */
#include "ui/batch_tally.h"

#include <cstdlib>

namespace harlune_ui {

namespace {

std::vector<std::string> tabFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        // "failed", tab, "a" gives two fields, and an empty line gives one empty field, so f[0]
        // exists for any line.
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

}  // namespace

void BatchTally::take(const std::string& line) {
    const std::vector<std::string> f = tabFields(line);
    const std::string& kind = f[0];
    if (kind == "total" && f.size() >= 2) {
        total = std::atoi(f[1].c_str());
    } else if (kind == "started" && f.size() >= 2) {
        current = f[1];
    } else if (kind == "converted") {
        ++converted;
    } else if (kind == "skipped") {
        ++skipped;
    } else if (kind == "empty") {
        ++empty;
    } else if (kind == "failed" && f.size() >= 3) {
        // The detail is optional; a failure without a path and message is not counted.
        failures.push_back({f[1], f[2], f.size() >= 4 ? f[3] : std::string()});
    } else if (kind == "note" && f.size() >= 3) {
        notes.push_back(f[1] + ": " + f[2]);
    }
}

}  // namespace harlune_ui
