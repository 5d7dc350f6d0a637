// What became of each cell of a sharded run (--shard or --from-plan),
// appended as the cells finish to a journal of the shard's own in the
// output folder, so that `harlune-make --status` can sum every shard's on
// any machine that sees the folder:
//   OUTDIR/.harlune-journal/shard-0007-of-1000.jsonl
// A run appends a "run" line as it starts, then a line per cell:
//   {"run":{"shard":7,"shards":1000,"shard_cells":26,"all_cells":26000,
//           "all_cells_digest":"..."},"time":"2026-12-18T01:02:03.456Z"}
//   {"cell":"e010/n45.dt2","event":"made","time":"..."}
//   {"cell":"e010/n46.dt2","event":"failed","reason":"...","time":"..."}
// events made, empty (no data inside the cell), failed and skipped (there
// already). A rerun appends to the same journal.
#pragma once

#include <cstddef>
#include <string>

#include "files/line_appender.h"
#include "files/result.h"

namespace make {

inline const char* const kJournalFolder = ".harlune-journal";

// "shard-0007-of-1000.jsonl": both numbers of at least four digits.
std::string journalName(int shard, int shards);

// The run as its journal's first line gives it; what --status needs to
// count the cells still to go and to tell journals of another run apart.
struct JournalRun {
    int shard = 0;
    int shards = 1;
    std::size_t shardCells = 0;
    std::size_t allCells = 0;
    std::string allCellsDigest;  // of every shard's cells: two runs of the same count still differ
};

// A digest of the sorted list of every cell of the run (their places under
// OUTDIR, added in order): 16 hex digits.
class CellsDigest {
public:
    void add(const std::string& cell);
    std::string hex() const;

private:
    unsigned long long hash_ = 14695981039346656037ULL;  // FNV-1a's start
};

class ShardJournal {
public:
    // Makes OUTDIR/.harlune-journal where missing and opens the shard's
    // journal for appending (files::LineAppender), writing the run's line.
    // Refused, "File could not be opened" + path: reason, where the folder
    // cannot be made or a symbolic link or anything but a folder stands in
    // its place. Nothing is left but the folder and the journal.
    files::Result open(const std::string& outputFolder, const JournalRun& run);
    // One cell's event; `reason` a failure's. The first failure to append is
    // kept and further events dropped.
    void record(const std::string& cell, const char* event, const std::string& reason = "");
    // Ok, or the first append that failed.
    const files::Result& failure() const { return failure_; }

private:
    files::LineAppender appender_;
    files::Result failure_;
};

// The time now as the journal writes it, in UTC to the millisecond:
// "2026-12-18T01:02:03.456Z", which sorts as the times do.
std::string journalTime();

}  // namespace make
