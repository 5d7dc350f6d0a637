// harlune-check's JSON Lines read back for the window's report: a row per
// finding, and one for each cell with nothing to report.
#pragma once

#include <string>
#include <vector>

namespace harlune_ui {

struct CheckRow {
    std::string path;
    std::string where;     // a record, a header field with its offset, or "file"
    std::string severity;  // "error", "warning", or "sound" for a cell with no finding
    std::string rule;
    std::string found;  // what was found
    std::string wants;  // what the rule wants instead
};

struct CheckReport {
    std::vector<CheckRow> rows;  // errors first, then warnings, then sound cells, each by path
    std::string headline;        // "3 cells checked: 2 sound, 1 not; 5 errors, 2 warnings"; empty without a run line
};

// Reads the whole of harlune-check --json's output.
CheckReport readCheckReport(const std::string& output);

// The rows as text, one a line, in their order: "PATH: WHERE: SEVERITY RULE:
// FOUND; wants WANTS", paths whole, as harlune-check prints them.
std::string checkReportText(const CheckReport& report);

// A row's path as the list shows it: inside `checked`, the folder or archive
// the user chose, as the part below it; a cell checked alone by its name.
std::string pathWithin(const std::string& path, std::string checked);

}  // namespace harlune_ui
