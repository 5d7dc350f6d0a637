#include "batch_convert.h"

#include <unistd.h>

#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>

#include "batch_workers.h"
#include "cell_search.h"
#include "exit_codes.h"
#include "progress.h"
#include "progress_lines.h"
#include "stop_signals.h"

namespace {

// "path: message", then each further line indented.
void printFailure(const BatchFailure& failure) {
    std::cerr << failure.path << ": " << failure.message() << '\n';
    std::istringstream lines(failure.detail());
    std::string line;
    while (std::getline(lines, line)) std::cerr << "    " << line << '\n';
}

}  // namespace

int convertBatch(const CommandLine& command) {
    const CellSearch search = findCells(command.paths, command.outputFolder, command.level);
    const ProgressLines lines(command.progressLines);
    lines.total(search.cells.size() + search.failures.size());
    for (const auto& failure : search.failures) lines.failed(failure);

    std::vector<std::optional<CellReport>> reports(search.cells.size());
    std::size_t done = 0;
    std::size_t failed = search.failures.size();
    Progress progress(search.cells.size(), !command.quiet && !command.progressLines && ::isatty(STDERR_FILENO));

    WorkerEvents events;
    events.finished = [&](std::size_t cell, const CellReport& report) {
        reports[cell] = report;
        ++done;
        if (report.written) {
            lines.converted(search.cells[cell].output);
        } else {
            ++failed;
            lines.failed({search.cells[cell].input, report.text});
        }
        progress.update(done, failed);
    };
    events.waiting = [&] { progress.refresh(); };
    const int workers = command.jobs > 0 ? command.jobs : coreCount();
    const int stoppedBy = convertInWorkers(search.cells, workers, command.force, events);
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
