// What every batch does around its cells: leaves existing outputs alone when
// asked, runs the cells in workers with the progress line or progress lines,
// and lists notes and failures on stderr at the end.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "batch/cell_report.h"
#include "batch/cell_search.h"
#include "files/result.h"

namespace batch {

struct BatchPlan {
    std::vector<CellJob> cells;          // each with the input a failure names and its output
    std::vector<BatchFailure> failures;  // found before any cell was started
    std::vector<SearchNote> notes;
};

struct BatchSettings {
    int jobs = 0;  // 0: one per core
    bool skipExisting = false;
    bool quiet = false;
    bool progressLines = false;
    bool sync = false;  // flush the folders made for an output before it is reported written
    // The program's own options for a cell, handed to a worker started as a
    // program of its own where workers cannot be forked (Windows).
    std::string workerOptions;
    // The work makes its output's folder itself (makeOutputFolder) once it
    // knows it has something to write, so a cell without data leaves no
    // empty folder behind; otherwise the folder is made before the work.
    bool workMakesFolder = false;
    // Told in this process of each cell's outcome as it comes (a journal):
    // a cell left alone as there already with a report saying skipped, a
    // worker's cell with its report. Cells a stop kept from finishing have none.
    std::function<void(const CellJob& cell, const CellReport& report)> finished{};
};

struct BatchTally {
    std::size_t written = 0;
    std::size_t skipped = 0;  // outputs that existed, left alone
    std::size_t empty = 0;    // cells with nothing to write
    std::size_t failed = 0;   // the plan's failures included
    std::size_t notDone = 0;  // cells a stop kept from starting or finishing
    int stoppedBy = 0;        // the signal that stopped the batch, or 0
};

// Runs `work` in a worker process for each cell of the plan that is to be
// written, then lists the notes and every failure on stderr. `prepare`, when
// given, runs in this process just before each worker starts, maybe more
// than once for a cell: what it leaves, the worker inherits.
BatchTally runBatch(const BatchPlan& plan, const BatchSettings& settings,
                    const std::function<CellReport(const CellJob& cell)>& work,
                    const std::function<void(const CellJob& cell)>& prepare = {});

// In a worker started as a program of its own, which main asks first:
// writes the cell its arguments name as runBatch would, `work` given the
// batch's workerOptions back. A cell of an archive comes with its archive
// and entry, for `work` to unpack: nothing unpacked is inherited here. The exit status, or -1 when the arguments
// start no worker.
int runBatchWorker(int argc, char** argv,
                   const std::function<CellReport(const CellJob& cell, const std::string& workerOptions)>& work);

// Makes the folders on the way to `output` that are missing.
files::Result makeOutputFolder(const std::string& output);

// "path: message" on stderr, then each further line indented.
void printFailure(const BatchFailure& failure);

// Anything but a folder stands in the output's place; a dangling link too,
// since writing through it would create a file somewhere else.
bool outputExists(const std::string& output);

// Ends the summary line the caller began: after a stop, says how many cells
// were not done and ends the process by that signal. Otherwise the exit
// status: 0 when nothing failed, else 1.
int endSummary(const BatchTally& tally);

}  // namespace batch
