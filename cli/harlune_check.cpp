// harlune-check: every finding in DTED cells and the seams between them.
#include <filesystem>
#include <iostream>
#include <thread>

#include "cell_archive.h"
#include "cell_search.h"
#include "check_command_line.h"
#include "check_report.h"
#include "check_run.h"
#include "exit_codes.h"
#include "terminal_text.h"

namespace {

// The reason and the usage text go to stderr, which keeps stdout for findings; the returned status
// is meant to be handed straight back from main.
int usageError(const std::string& why) {
    std::cerr << "harlune-check: " << why << "\n\n" << checkUsageText();
    return kExitUsage;
}

// An archive named on the command line is read into; a folder of that name is searched as one.
bool isArchiveFile(const std::string& path) {
    // The overload taking an error code does not throw. For a path that cannot be examined it
    // gives false, so a missing file with an archive's name still goes down the archive route.
    std::error_code error;
    return cell_archive::isArchive(path) && !std::filesystem::is_directory(path, error);
}

// hardware_concurrency may return 0 when the number of cores is unknown; the lower bound of 1
// keeps at least one job.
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

    std::vector<std::string> archives;
    std::vector<std::string> others;
    // The conditional picks one of the two vectors by reference, so push_back changes the chosen
    // vector itself. Order within each group is kept.
    for (const auto& input : command.inputs) (isArchiveFile(input) ? archives : others).push_back(input);
    CellSearch found = listCells(others);
    std::vector<std::string> paths;
    for (const auto& cell : found.cells) paths.push_back(cell.input);

    CheckTally tally;
    // Shared by loose cells and archive cells, so both are counted and printed alike. A cell's
    // findings come before its own line, and the flush lets a reader of a pipe see each cell as
    // soon as it is done.
    const auto report = [&](const dted::CellCheck& cell) {
        tally.add(cell, command.strict);
        for (const auto& finding : cell.findings) {
            std::cout << (command.json ? findingJson(cell.path, finding) : findingText(cell.path, finding)) << "\n";
        }
        std::cout << (command.json ? cellJson(cell, command.strict) : cellText(cell, command.strict)) << "\n";
        std::cout.flush();
    };
    // The results are kept and handed to each checkArchive call as well, because the seam check
    // further down works on the whole collection.
    auto checks = checkCells(paths, {command.maxVoidPercent}, command.jobs > 0 ? command.jobs : defaultJobs(), report);
    for (const auto& archive : archives) {
        // A false result becomes a failure beside those of the folder search, so it is printed
        // with them and affects the exit status.
        if (!checkArchive(archive, {command.maxVoidPercent}, checks, report))
            found.failures.push_back({archive, "No file with the extension DT0, DT1 or DT2 found"});
    }
    for (const auto& failure : found.failures) {
        std::cerr << "harlune-check: " << escapedForTerminal(failure.path) << "\n" << failure.text << "\n";
    }
    // Runs only after the folders and archives are done, as a seam needs the cells on both sides.
    // Each one reported counts as an error, with or without strict.
    for (const auto& seam : dted::checkSeams(checks)) {
        ++tally.seams;
        ++tally.errors;
        std::cout << (command.json ? findingJson(seam.path, seam.finding) : findingText(seam.path, seam.finding))
                  << "\n";
    }
    std::cout << (command.json ? runJson(tally, command.strict) : runText(tally)) << "\n";
    // An input that failed makes the run fail even when every cell checked passes.
    return tally.passed(command.strict) && found.failures.empty() ? kExitSuccess : kExitFailure;
}
