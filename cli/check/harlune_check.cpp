// harlune-check: every finding in DTED cells and the seams between them.
#include <algorithm>
#include <iostream>
#include <thread>

#include "batch/cell_search.h"
#include "batch/exit_codes.h"
#include "batch/terminal_text.h"
#include "cli/check/check_command_line.h"
#include "cli/check/check_report.h"
#include "cli/check/check_run.h"

namespace cli {
namespace {

int usageError(const std::string& why) {
    std::cerr << "harlune-check: " << why << "\n\n" << checkUsageText();
    return batch::kExitUsage;
}

int defaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace
}  // namespace cli

int main(int argc, char** argv) {
    const cli::CheckCommand command = cli::parseCheckCommandLine(argc, argv);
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

    cli::CheckTally tally;
    const auto report = [&](const dted::CellCheck& cell) {
        tally.add(cell, command.strict);
        for (const auto& finding : cell.findings) {
            std::cout << (command.json ? cli::findingJson(cell.path, finding) : cli::findingText(cell.path, finding))
                      << "\n";
        }
        std::cout << (command.json ? cli::cellJson(cell, command.strict) : cli::cellText(cell, command.strict)) << "\n";
        std::cout.flush();
    };
    auto checks =
        cli::checkCells(paths, {command.maxVoidPercent}, command.jobs > 0 ? command.jobs : cli::defaultJobs(), report);
    // An archive met in a folder may well hold no cell; one named on the command line is to.
    for (const auto& archive : found.archives) {
        const bool named = std::find(command.inputs.begin(), command.inputs.end(), archive) != command.inputs.end();
        if (!cli::checkArchive(archive, {command.maxVoidPercent}, checks, report) && named)
            found.failures.push_back({archive, "No file with the extension DT0, DT1 or DT2 found"});
    }
    for (const auto& failure : found.failures) {
        std::cerr << "harlune-check: " << batch::escapedForTerminal(failure.path) << "\n" << failure.text << "\n";
    }
    for (const auto& seam : dted::checkSeams(checks)) {
        ++tally.seams;
        ++tally.errors;
        std::cout << (command.json ? cli::findingJson(seam.path, seam.finding)
                                   : cli::findingText(seam.path, seam.finding))
                  << "\n";
    }
    std::cout << (command.json ? cli::runJson(tally, command.strict) : cli::runText(tally)) << "\n";
    return tally.passed(command.strict) && found.failures.empty() ? batch::kExitSuccess : batch::kExitFailure;
}
