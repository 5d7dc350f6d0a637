// What harlune-convert or harlune-make reports, line by line, while it runs
// a batch for the window (its --progress-lines output), added up.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace harlune_ui {

struct BatchFailure {
    std::string path;
    std::string message;
    std::string detail;
};

struct BatchTally {
    std::optional<int> total;  // known once the search is done
    int converted = 0;
    int skipped = 0;
    int empty = 0;  // cells with no data, so not written
    std::vector<BatchFailure> failures;
    std::vector<std::string> notes;  // "PATH: TEXT"
    std::string current;             // the cell a worker took up last

    // One line without its newline; a line of no known kind is ignored, so
    // that a newer engine can say more.
    void take(const std::string& line);
    int done() const { return converted + skipped + empty + static_cast<int>(failures.size()); }
};

}  // namespace harlune_ui
