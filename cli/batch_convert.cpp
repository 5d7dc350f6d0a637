#include "batch_convert.h"

#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <unistd.h>

#include "batch_workers.h"
#include "cell_search.h"
#include "exit_codes.h"
#include "progress.h"
#include "stop_signals.h"
#include "terminal_text.h"

namespace {

// "path: message", then each further line indented unless it only repeats
// the path.
void printFailure(const BatchFailure& failure) {
    const std::string path = escapedForTerminal(failure.path);
    std::istringstream lines(failure.text);
    std::string line;
    std::getline(lines, line);
    std::cerr << path << ": " << line << '\n';
    while (std::getline(lines, line)) {
        if (line != path) std::cerr << "    " << line << '\n';
    }
}

}  // namespace

int convertBatch(const CommandLine& command) {
    const CellSearch search = findCells(command.paths, command.outputFolder);
    std::vector<std::optional<CellReport>> reports(search.cells.size());
    std::size_t done = 0;
    std::size_t failed = search.failures.size();
    Progress progress(search.cells.size(), !command.quiet && ::isatty(STDERR_FILENO));

    WorkerEvents events;
    events.finished = [&](std::size_t cell, const CellReport& report) {
        reports[cell] = report;
        ++done;
        if (!report.written) ++failed;
        progress.update(done, failed);
    };
    events.waiting = [&] { progress.refresh(); };
    const int workers = command.jobs > 0 ? command.jobs : coreCount();
    const int stoppedBy = convertInWorkers(search.cells, workers, CellOptions{command.force, command.sync}, events);
    progress.clear();

    for (const auto& failure : search.failures) printFailure(failure);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        if (reports[i] && !reports[i]->written) printFailure({search.cells[i].input, reports[i]->text});
    }
    std::cerr << done + search.failures.size() - failed << " converted, " << failed << " failed";
    if (stoppedBy != 0) {
        std::cerr << ", " << search.cells.size() - done << " not done: stopped by " << strsignal(stoppedBy) << '\n';
        endBySignal(stoppedBy);
    }
    std::cerr << '\n';
    return failed == 0 ? kExitSuccess : kExitFailure;
}
