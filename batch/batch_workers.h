// Runs a batch's cells in worker processes: the Convert command keeps its
// cell in process-wide storage, so each cell gets a process of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "batch/cell_report.h"

namespace batch {

struct WorkerEvents {
    // In this process just before a worker is started for the cell, maybe
    // more than once when starting must wait: what the worker takes over.
    std::function<void(std::size_t cell)> preparing;
    // When a worker takes up a cell.
    std::function<void(std::size_t cell)> started;
    // Once for each cell that came to an outcome, in the order they finish.
    std::function<void(std::size_t cell, const CellReport& report)> finished;
    // About four times a second while the workers run.
    std::function<void()> waiting;
};

// Writes cell number `cell`, in a worker process.
using CellWork = std::function<CellReport(std::size_t cell)>;

// Where workers cannot be forked (Windows), each is this program started
// again with these arguments after a worker flag; its main hands them to
// runAsWorker, which gives them to a StartedWork.
using WorkerArguments = std::function<std::vector<std::string>(std::size_t cell)>;
using StartedWork = std::function<CellReport(const std::vector<std::string>& arguments)>;

// Runs `work` for each cell, whose outputs are `outputs`, with at most
// `workers` at once. A worker that cannot be started for want of processes
// or descriptors waits for a running one to end. Returns the signal that
// stopped the batch early, or 0; on a stop no new cell is started, the
// running workers end without leaving a temporary file and are waited for,
// and their cells get no outcome.
int runInWorkers(const std::vector<std::string>& outputs, int workers, const CellWork& work,
                 const WorkerArguments& arguments, const WorkerEvents& events);

// The number of cores this process may run on.
int coreCount();

// In a started worker: runs `work` with the arguments after the worker flag
// and sends its report to the batch. The exit status of the worker, or -1
// when the arguments start no worker.
int runAsWorker(int argc, char** argv, const StartedWork& work);

}  // namespace batch
