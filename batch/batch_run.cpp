/*
 * Carries a plan of cells through worker processes and accounts for the outcome of each. runBatch
 * sets aside the outputs that already exist, hands the rest to runInWorkers by index, and tallies
 * the reports as they arrive. In a worker, writeIntoFolder wraps the work with making and flushing
 * folders; a worker started as its own program gets there through runBatchWorker, which rebuilds
 * the job from its arguments. Warnings and failures are held back until the workers are done, then
 * printed in the plan's order, and endSummary closes the line the caller began.
 */
#include "batch/batch_run.h"

#include <climits>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>

#include "batch/batch_workers.h"
#include "batch/console.h"
#include "batch/exit_codes.h"
#include "batch/number_argument.h"
#include "batch/progress.h"
#include "batch/progress_lines.h"
#include "batch/stop_signals.h"
#include "batch/terminal_text.h"
#include "dted/messages.h"
#include "files/folder_sync.h"
#include "files/result.h"

namespace batch {

namespace fs = std::filesystem;

files::Result makeOutputFolder(const std::string& output) {
    const fs::path folder = fs::u8path(output).parent_path();
    std::error_code error;
    // An output without a parent path lies in the current folder, so nothing is made and `error`
    // stays clear. Folders that already exist are no error either.
    if (!folder.empty()) fs::create_directories(folder, error);
    if (error)
        return files::Result::failure("Folder could not be created",
                                      files::systemReason(folder.u8string(), error.value()));
    return files::Result::success();
}

void printFailure(const BatchFailure& failure) {
    std::cerr << escapedForTerminal(failure.path) << ": " << failure.message() << '\n';
    std::istringstream lines(failure.detail());
    std::string line;
    while (std::getline(lines, line)) std::cerr << "    " << line << '\n';
}

namespace {

constexpr char kSyncArgument[] = "sync";

// Without a newline, find gives npos and substr returns the whole text.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// `newFolders`: the folders on the way to the output that the run makes, and
// the one above them, flushed with --sync before the cell is reported.
CellReport writeIntoFolder(const CellJob& job, const std::function<CellReport(const CellJob& cell)>& work,
                           const std::vector<std::string>& newFolders, bool sync, bool workMakesFolder) {
    if (!workMakesFolder) {
        if (const files::Result made = makeOutputFolder(job.output); !made.ok)
            return {false, made.message + "\n" + escapedForTerminal(made.detail)};
    }
    // The report starts as not written, so nothing counts as a success until the work says so.
    CellReport report{false, ""};
    try {
        report = work(job);
    } catch (const std::bad_alloc&) {
        // The worker ends with this cell: what it wrote is removed as the
        // writer unwinds, and the batch hears why rather than of an abort.
        return {false, std::string(dted::text::kOutOfMemory) + "\n" + escapedForTerminal(job.output)};
    }
    if (!report.written || !sync) return report;
    // The cell's own folder was flushed as the cell took its name.
    const std::vector<std::string> above(newFolders.begin() + (newFolders.empty() ? 0 : 1), newFolders.end());
    // The first of newFolders is the cell's own folder and is left out; the check for an empty
    // list keeps begin() + 1 from being formed on it. A failed flush turns the report into a
    // failure although the work had written its output.
    const files::Result flushed = files::syncFolders(above);
    if (!flushed.ok) return {false, flushed.message + "\n" + escapedForTerminal(flushed.detail)};
    return report;
}

}  // namespace

int runBatchWorker(int argc, char** argv,
                   const std::function<CellReport(const CellJob& cell, const std::string& workerOptions)>& work) {
    return runAsWorker(argc, argv, [&](const std::vector<std::string>& arguments) {
        CellJob job;
        // The order of these fields must match the list runBatch builds: seven fixed ones, then
        // any number of new folders. Changing one side alone would make a worker read the wrong
        // field.
        if (arguments.size() < 7 || !readNumber(arguments[5], -1, INT_MAX, job.entry) ||
            !readNumber(arguments[6], -1LL, INT64_MAX, job.entryHeaderAt))
            return CellReport{false, "Worker process given no cell"};
        job.input = arguments[2];
        job.output = arguments[3];
        job.archive = arguments[4];
        const std::vector<std::string> newFolders(arguments.begin() + 7, arguments.end());
        return writeIntoFolder(
            job, [&](const CellJob& cell) { return work(cell, arguments[0]); }, newFolders,
            arguments[1] == kSyncArgument, false);
    });
}

bool outputExists(const std::string& output) {
    std::error_code error;
    // symlink_status looks at the link itself, so a link counts as existing whatever it points to,
    // even a folder. A status that cannot be found out counts as absent.
    const fs::file_status status = fs::symlink_status(fs::u8path(output), error);
    return fs::exists(status) && !fs::is_directory(status);
}

BatchTally runBatch(const BatchPlan& plan, const BatchSettings& settings,
                    const std::function<CellReport(const CellJob& cell)>& work,
                    const std::function<void(const CellJob& cell)>& prepare) {
    const ProgressLines lines(settings.progressLines);
    // The plan's failures are part of the total because they are reported as failed lines just
    // below.
    lines.total(plan.cells.size() + plan.failures.size());
    for (const auto& note : plan.notes) lines.note(note);
    for (const auto& failure : plan.failures) lines.failed(failure);

    BatchTally tally;
    std::vector<CellJob> pending;
    for (const auto& cell : plan.cells) {
        if (settings.skipExisting && outputExists(cell.output)) {
            ++tally.skipped;
            lines.skipped(cell.output);
            if (settings.finished) settings.finished(cell, CellReport{false, "", true});
        } else {
            // From here on a cell is known by its place in `pending`, not in plan.cells: if the
            // second of three cells is skipped, index 1 is the plan's third. `reports`,
            // `newFolders` and the worker events all use this index.
            pending.push_back(cell);
        }
    }

    // An entry stays unset when its cell never finished, which keeps it apart from a cell that
    // failed.
    std::vector<std::optional<CellReport>> reports(pending.size());
    std::size_t done = 0;
    tally.failed = plan.failures.size();
    // The live line is drawn only on a terminal, and never together with progress lines.
    Progress progress(plan.cells.size(), tally.skipped,
                      !settings.quiet && !settings.progressLines && stderrIsTerminal());
    // The handlers hold references to locals of this function, so they are valid only while
    // runBatch is running.
    WorkerEvents events;
    if (prepare) events.preparing = [&](std::size_t cell) { prepare(pending[cell]); };
    events.started = [&](std::size_t cell) { lines.started(pending[cell].input); };
    events.finished = [&](std::size_t cell, const CellReport& report) {
        reports[cell] = report;
        // Counted whatever the outcome, since notDone is worked out from it.
        ++done;
        if (settings.finished) settings.finished(pending[cell], report);
        // The order of the tests decides the count: a written cell is never taken for skipped or
        // empty, and a report with none of the three set is a failure.
        if (report.written) {
            ++tally.written;
            lines.converted(pending[cell].output);
            if (report.warned) lines.note({pending[cell].output, firstLine(report.text)});
        } else if (report.skipped) {
            ++tally.skipped;
            lines.skipped(pending[cell].output);
        } else if (report.empty) {
            ++tally.empty;
            lines.empty(pending[cell].output);
        } else {
            ++tally.failed;
            lines.failed({pending[cell].input, report.text});
        }
        progress.update(done, tally.failed);
    };
    events.waiting = [&] { progress.refresh(); };
    std::vector<std::string> outputs;
    for (const auto& cell : pending) outputs.push_back(cell.output);
    // Which folders are new is settled before any worker makes one: a worker
    // that finds a folder another has just made must flush it all the same.
    std::vector<std::vector<std::string>> newFolders(pending.size());
    // Without sync the lists stay empty, but there is still one for each pending cell, so indexing
    // them below is valid.
    if (settings.sync) {
        for (std::size_t i = 0; i < pending.size(); ++i)
            newFolders[i] = files::foldersToBeMade(fs::u8path(pending[i].output).parent_path().u8string());
    }
    const CellWork inFolder = [&](std::size_t cell) {
        return writeIntoFolder(pending[cell], work, newFolders[cell], settings.sync, settings.workMakesFolder);
    };
    // The arguments for a worker that inherits nothing: numbers travel as text, and "-" fills the
    // second place when sync is off so that the later fields keep theirs.
    const WorkerArguments started = [&](std::size_t cell) {
        std::vector<std::string> arguments{settings.workerOptions,
                                           settings.sync ? kSyncArgument : "-",
                                           pending[cell].input,
                                           pending[cell].output,
                                           pending[cell].archive,
                                           std::to_string(pending[cell].entry),
                                           std::to_string(pending[cell].entryHeaderAt)};
        arguments.insert(arguments.end(), newFolders[cell].begin(), newFolders[cell].end());
        return arguments;
    };
    tally.stoppedBy = runInWorkers(outputs, settings.jobs > 0 ? settings.jobs : coreCount(), inFolder, started, events);
    // Ten pending cells with seven reports leave three not done.
    tally.notDone = pending.size() - done;
    // The live line is cleared before anything else goes to stderr, or the messages would run into
    // it.
    progress.clear();

    for (const auto& note : plan.notes) std::cerr << escapedForTerminal(note.path) << ": " << note.text << '\n';
    for (const auto& failure : plan.failures) printFailure(failure);
    // Going by index lists warnings in the plan's order, whichever worker finished first.
    for (std::size_t i = 0; i < reports.size(); ++i) {
        if (reports[i] && reports[i]->warned)
            std::cerr << escapedForTerminal(pending[i].output) << ": " << firstLine(reports[i]->text) << '\n';
    }
    for (std::size_t i = 0; i < reports.size(); ++i) {
        // A cell without a report is passed over here: it is counted as not done, not as failed.
        if (reports[i] && !reports[i]->written && !reports[i]->skipped && !reports[i]->empty)
            printFailure({pending[i].input, reports[i]->text});
    }
    return tally;
}

int endSummary(const BatchTally& tally) {
    // The count is written first because the process ends in endBySignal.
    if (tally.stoppedBy != 0) {
        std::cerr << ", " << tally.notDone << " not done: stopped by " << describeStop(tally.stoppedBy) << '\n';
        endBySignal(tally.stoppedBy);
    }
    std::cerr << '\n';
    // Skipped and empty cells do not spoil the exit status, but a failure found while planning
    // does, as tally.failed began with those.
    return tally.failed == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace batch
