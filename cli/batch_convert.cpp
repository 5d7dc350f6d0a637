/*
 * Takes a batch from its INPUTs to an exit status. The search gives the cells, those already
 * converted are set aside if asked, and worker processes do the rest, reporting through callbacks
 * that update the counts and reports kept here. Failures are held back until the workers are done
 * and then printed in the order of the cells, not in the order they finished.
 */
#include "batch_convert.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>

#include "batch_workers.h"
#include "cell_search.h"
#include "console.h"
#include "exit_codes.h"
#include "progress.h"
#include "progress_lines.h"
#include "stop_signals.h"
#include "terminal_text.h"

namespace fs = std::filesystem;

namespace {

// "path: message", then each further line indented.
void printFailure(const BatchFailure& failure) {
    // Only the path is escaped here; the failure's text was escaped when it was made.
    std::cerr << escapedForTerminal(failure.path) << ": " << failure.message() << '\n';
    std::istringstream lines(failure.detail());
    std::string line;
    while (std::getline(lines, line)) std::cerr << "    " << line << '\n';
}

// Anything but a folder stands in the output's place; a dangling link too,
// since writing through it would create a file somewhere else.
bool outputExists(const std::string& output) {
    // With an error code a missing file is an ordinary answer, not an exception.
    std::error_code error;
    const fs::file_status status = fs::symlink_status(output, error);
    return fs::exists(status) && !fs::is_directory(status);
}

// "30 converted, 20 skipped, 0 failed, 1 linked folder not followed", the
// skipped count only when skipping was asked for, with no line end.
void printSummary(std::size_t converted, std::optional<std::size_t> skipped, std::size_t failed,
                  std::size_t linkedFolders) {
    std::cerr << converted << " converted, ";
    if (skipped) std::cerr << *skipped << " skipped, ";
    std::cerr << failed << " failed";
    if (linkedFolders > 0) {
        std::cerr << ", " << linkedFolders << (linkedFolders == 1 ? " linked folder" : " linked folders")
                  << " not followed";
    }
}

}  // namespace

int convertBatch(const CommandLine& command) {
    const CellSearch search = findCells(command.paths, command.outputFolder, command.level);
    const ProgressLines lines(command.progressLines);
    // Search failures count towards the total because each gets a line of its own: 50 cells and 2
    // failures make 52.
    lines.total(search.cells.size() + search.failures.size());
    for (const auto& note : search.notes) lines.note(note);
    for (const auto& failure : search.failures) lines.failed(failure);

    std::vector<CellJob> pending;
    std::size_t skipped = 0;
    for (const auto& cell : search.cells) {
        if (command.skipExisting && outputExists(cell.output)) {
            ++skipped;
            lines.skipped(cell.output);
        } else {
            pending.push_back(cell);
        }
    }

    // A slot stays empty when a stop keeps its cell from an outcome, and the printing below passes
    // over it.
    std::vector<std::optional<CellReport>> reports(pending.size());
    std::size_t done = 0;
    // Starts with the search failures, while done counts only cells that went to workers; the
    // summary has to allow for that.
    std::size_t failed = search.failures.size();
    Progress progress(search.cells.size(), skipped,
                      !command.quiet && !command.progressLines && stderrIsTerminal());
    WorkerEvents events;
    // The index is into pending, not search.cells: the two drift apart once a cell is skipped.
    events.finished = [&](std::size_t cell, const CellReport& report) {
        reports[cell] = report;
        ++done;
        if (report.written) {
            lines.converted(pending[cell].output);
        } else {
            ++failed;
            lines.failed({pending[cell].input, report.text});
        }
        progress.update(done, failed);
    };
    events.waiting = [&] { progress.refresh(); };
    const int workers = command.jobs > 0 ? command.jobs : coreCount();
    // The callbacks refer to locals of this function, so they must not be kept beyond this call.
    const int stoppedBy =
        convertInWorkers(pending, workers, {command.force, command.acceptDamaged, command.sync}, events);
    progress.clear();

    for (const auto& note : search.notes) std::cerr << escapedForTerminal(note.path) << ": " << note.text << '\n';
    for (const auto& failure : search.failures) printFailure(failure);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        if (reports[i] && !reports[i]->written) printFailure({pending[i].input, reports[i]->text});
    }
    // Converted is worked out, not counted. With 2 search failures and 30 cells done, 3 of them
    // failed, failed is 5 and 30 + 2 - 5 gives 27.
    printSummary(done + search.failures.size() - failed,
                 command.skipExisting ? std::optional<std::size_t>(skipped) : std::nullopt, failed,
                 search.notes.size());
    if (stoppedBy != 0) {
        // Skipped cells never entered pending, so they are not counted as not done.
        std::cerr << ", " << pending.size() - done << " not done: stopped by " << describeStop(stoppedBy) << '\n';
        // Ends the process here, so the exit codes below are for a batch that ran to its end. On
        // Windows the status is 128 plus the signal, 130 for SIGINT.
        endBySignal(stoppedBy);
    }
    std::cerr << '\n';
    return failed == 0 ? kExitSuccess : kExitFailure;
}
