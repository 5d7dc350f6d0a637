// Runs the batch's conversions in worker processes: the Convert command keeps
// its cell in process-wide storage, so each cell gets a process of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "cell_search.h"
#include "single_convert.h"

struct WorkerEvents {
    // Once for each cell that came to an outcome, in the order they finish.
    std::function<void(std::size_t cell, const CellReport& report)> finished;
    // About four times a second while the workers run.
    std::function<void()> waiting;
};

// Converts the cells with at most `workers` conversions at once, each as
// `options` say. A worker that cannot be started for want of processes or
// descriptors waits for a running one to end. Returns the signal that stopped the
// batch early, or 0; on a stop no new cell is started, the running workers
// end without leaving a temporary file and are waited for, and their cells
// get no outcome.
int convertInWorkers(const std::vector<CellJob>& cells, int workers, const CellOptions& options,
                     const WorkerEvents& events);

// The number of cores this process may run on.
int coreCount();

// Where workers cannot be forked (Windows) each is this program started
// again with arguments that name its cell; main hands them here first. The
// exit status of the worker, or -1 when the arguments start no worker.
int runAsWorker(int argc, char** argv);
