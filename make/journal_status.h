// Every shard's journal in an output folder summed (shard_journal.h): how
// many cells were made, held no data, failed and are still to go.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace make {

struct JournalSum {
    std::size_t journals = 0;
    std::size_t made = 0;  // skipped cells, there already, count as made
    std::size_t empty = 0;
    std::size_t failed = 0;
    std::optional<std::size_t> toGo;                            // none: no journal says how many cells the run has
    std::vector<std::pair<std::string, std::string>> failures;  // cell and reason, in the cells' order
    // Why the journals cannot be summed, naming the journal: none there, one
    // unreadable or holding a line that is no event (a last line cut short
    // is a write a full disk or a crash cut, and left out), or journals of
    // runs with other cells. Empty when they can.
    std::string problem;
};

// Reads every *.jsonl in OUTDIR/.harlune-journal (each line bounded, memory
// growing only with the number of cells). Each cell counts by its latest
// event: the latest time, and of equal times the one read last (journals in
// the order of their names, lines in theirs). To go: the run's cells less
// those made, empty or failed.
JournalSum sumJournals(const std::string& outputFolder);

}  // namespace make
