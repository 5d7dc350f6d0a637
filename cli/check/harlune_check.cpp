// harlune-check: every finding in DTED cells and the seams between them.
#include <algorithm>
#include <iostream>
#include <thread>

#include "batch/cell_search.h"
#include "cli/check/check_command_line.h"
#include "cli/check/check_report.h"
#include "cli/check/check_run.h"
#include "batch/exit_codes.h"
#include "batch/terminal_text.h"

namespace {

int usageError(const std::string& why) {
    std::cerr << "harlune-check: " << why << "\n\n" << checkUsageText();
    return kExitUsage;
}

int defaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace

int main(int argc, char** argv) {
    const CheckCommand command = parseCheckCommandLine(argc, argv);
    if (!command.usageError.empty()) return usageError(command.usageError);
    if (command.form == CheckForm::Help) {
        std::cout << checkUsageText();
        return kExitSuccess;
    }
    if (command.form == CheckForm::Version) {
        std::cout << "harlune-check " HARLUNE_VERSION "\n";
        return kExitSuccess;
    }

    CellSearch found = listCellsAndArchives(command.inputs);
    std::vector<std::string> paths;
    for (const auto& cell : found.cells) paths.push_back(cell.input);

    CheckTally tally;
    const auto report = [&](const dted::CellCheck& cell) {
        tally.add(cell, command.strict);
        for (const auto& finding : cell.findings) {
            std::cout << (command.json ? findingJson(cell.path, finding) : findingText(cell.path, finding)) << "\n";
        }
        std::cout << (command.json ? cellJson(cell, command.strict) : cellText(cell, command.strict)) << "\n";
        std::cout.flush();
    };
    auto checks = checkCells(paths, {command.maxVoidPercent}, command.jobs > 0 ? command.jobs : defaultJobs(), report);
    // An archive met in a folder may well hold no cell; one named on the command line is to.
    for (const auto& archive : found.archives) {
        const bool named = std::find(command.inputs.begin(), command.inputs.end(), archive) != command.inputs.end();
        if (!checkArchive(archive, {command.maxVoidPercent}, checks, report) && named)
            found.failures.push_back({archive, "No file with the extension DT0, DT1 or DT2 found"});
    }
    for (const auto& failure : found.failures) {
        std::cerr << "harlune-check: " << escapedForTerminal(failure.path) << "\n" << failure.text << "\n";
    }
    for (const auto& seam : dted::checkSeams(checks)) {
        ++tally.seams;
        ++tally.errors;
        std::cout << (command.json ? findingJson(seam.path, seam.finding) : findingText(seam.path, seam.finding))
                  << "\n";
    }
    std::cout << (command.json ? runJson(tally, command.strict) : runText(tally)) << "\n";
    return tally.passed(command.strict) && found.failures.empty() ? kExitSuccess : kExitFailure;
}
