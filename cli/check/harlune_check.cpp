// harlune-check: every finding in DTED cells and the seams between them.
#include <algorithm>
#include <iostream>
#include <map>
#include <thread>

#include "batch/cell_search.h"
#include "batch/exit_codes.h"
#include "batch/terminal_text.h"
#include "cli/check/check_command_line.h"
#include "cli/check/check_report.h"
#include "cli/check/check_run.h"

namespace cli {
namespace {

// The reason and the usage go to stderr, so a script that reads findings from stdout gets none of
// it.
int usageError(const std::string& why) {
    std::cerr << "harlune-check: " << why << "\n\n" << checkUsageText();
    return batch::kExitUsage;
}

// hardware_concurrency() may return 0 when the number is not known; one job is used then.
int defaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace
}  // namespace cli

int main(int argc, char** argv) {
    const cli::CheckCommand command = cli::parseCheckCommandLine(argc, argv);
    // Comes before the form is looked at, so arguments that make no sense are refused whatever
    // form was read from them.
    if (!command.usageError.empty()) return cli::usageError(command.usageError);
    if (command.form == cli::CheckForm::Help) {
        std::cout << cli::checkUsageText();
        return batch::kExitSuccess;
    }
    if (command.form == cli::CheckForm::Version) {
        std::cout << "harlune-check " HARLUNE_VERSION "\n";
        return batch::kExitSuccess;
    }

    batch::CellSearch found = batch::listCellsAndArchives(command.inputs);
    std::vector<std::string> paths;
    for (const auto& cell : found.cells) paths.push_back(cell.input);

    // Findings are shown as each cell is checked; verdicts once the seams
    // between the cells are known, since a seam spoils both its cells.
    const auto report = [&](const dted::CellCheck& cell) {
        for (const auto& finding : cell.findings) {
            std::cout << (command.json ? cli::findingJson(cell.path, finding) : cli::findingText(cell.path, finding))
                      << "\n";
        }
        // Flushed after each cell, so that findings appear while later cells are still being
        // checked, even through a pipe.
        std::cout.flush();
    };
    // A job count of 0 stands for none given and is replaced here, as checkCells would take it for
    // a single job.
    auto checks =
        cli::checkCells(paths, {command.maxVoidPercent}, command.jobs > 0 ? command.jobs : cli::defaultJobs(), report);
    // An archive met in a folder may well hold no cell; one named on the command line is to.
    for (const auto& archive : found.archives) {
        // Compares the path as text with the inputs as they were typed.
        const bool named = std::find(command.inputs.begin(), command.inputs.end(), archive) != command.inputs.end();
        // checkArchive stands first in the condition because it must run for every archive; it
        // appends its cells to `checks`. Only the complaint about finding no cell depends on
        // `named`.
        if (!cli::checkArchive(archive, {command.maxVoidPercent}, checks, report) && named)
            found.failures.push_back({archive, "No file with the extension DT0, DT1 or DT2 found"});
    }
    for (const auto& failure : found.failures) {
        std::cerr << "harlune-check: " << batch::escapedForTerminal(failure.path) << "\n" << failure.text << "\n";
    }
    cli::CheckTally tally;
    std::map<std::string, int> seamsOf;
    // Must wait until files and archives are all in `checks`, so that a seam between a loose cell
    // and one in an archive is seen too.
    for (const auto& seam : dted::checkSeams(checks)) {
        ++tally.seams;
        // A seam counts once as an error for the run but once for each of its two cells. One bad
        // seam between two otherwise faultless cells gives 1 error, 1 seam and 2 cells that are
        // not sound.
        ++tally.errors;
        ++seamsOf[seam.path];
        ++seamsOf[seam.neighbour];
        std::cout << (command.json ? cli::findingJson(seam.path, seam.finding)
                                   : cli::findingText(seam.path, seam.finding))
                  << "\n";
    }
    for (const auto& cell : checks) {
        // Looked up with find, so that cells without a bad seam add no entries to the map.
        const auto seams = seamsOf.find(cell.path);
        const int count = seams == seamsOf.end() ? 0 : seams->second;
        tally.add(cell, command.strict, count);
        std::cout << (command.json ? cli::cellJson(cell, command.strict, count)
                                   : cli::cellText(cell, command.strict, count))
                  << "\n";
    }
    std::cout << (command.json ? cli::runJson(tally, command.strict) : cli::runText(tally)) << "\n";
    // Inputs that could not be searched are no part of the tally, so they are asked about
    // separately: a run whose cells are all sound still fails if one input did.
    return tally.passed(command.strict) && found.failures.empty() ? batch::kExitSuccess : batch::kExitFailure;
}
