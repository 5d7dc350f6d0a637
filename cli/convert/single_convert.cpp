/*
 * Runs the convert command for one cell and turns its outcome into a report: a written flag, a
 * text for the user and a mark for a skip. convertCell answers the command's questions from the
 * options instead of asking anybody, and prints nothing itself. convertOneCell wraps it for a
 * single conversion, adding the stop handling, the printing and the exit status.
 */
#include "cli/convert/single_convert.h"

#include <iostream>

#include "batch/exit_codes.h"
#include "batch/stop_signals.h"
#include "batch/terminal_text.h"
#include "cli/convert/command_line.h"
#include "dted/convert_command.h"
#include "dted/messages.h"
#include "files/messages.h"

namespace cli {

namespace {

// Only the detail is escaped, since it can hold a path; the message is passed through as it is.
std::string reportText(const std::string& message, const std::string& detail) {
    return detail.empty() ? message : message + "\n" + batch::escapedForTerminal(detail);
}

// "File written successfully: conv/x.dt2 (Level 1 to 2)", one line.
std::string writtenText(const std::string& input, const std::string& output, int damagedRecords,
                        const std::string& trusted) {
    // The levels are single characters, so they append directly to the text: '1' and '2' give
    // "Level 1 to 2", while '2' and '2' give "Level 2, copied".
    const char from = dted::levelOf(input);
    const char to = dted::levelOf(output);
    std::string levels =
        from == to ? std::string("Level ") + to + ", copied" : std::string("Level ") + from + " to " + to;
    if (damagedRecords > 0) levels += "; " + dted::text::damageCarried(damagedRecords);
    if (!trusted.empty()) levels += "; header taken on trust: " + trusted;
    return std::string(dted::text::kWritten) + ": " + batch::escapedForTerminal(output) + " (" + levels + ")";
}

}  // namespace

batch::CellReport convertCell(const std::string& input, const std::string& output, const batch::CellOptions& options,
                              int opened) {
    // Left empty unless damage is accepted, and passed on in that state.
    dted::DamageQuestion mayConvertDamaged;
    if (options.acceptDamaged) mayConvertDamaged = [](const files::Result&) { return true; };
    const auto outcome = dted::runConvertCommand(
        input, output, [&options](const std::string&) { return options.force; }, mayConvertDamaged,
        dted::RunOptions{options.sync, opened});
    // Another run writing into the same folder may take the name while this
    // cell is written; for a run that skips existing outputs that is a skip.
    const bool exists =
        outcome.status == dted::ConvertStatus::Declined ||
        (outcome.status == dted::ConvertStatus::Failed && outcome.result.message == files::text::kOutputExists);
    // Tested before the general failure below, so both ways of finding the output taken give the
    // same text and the same skip mark.
    if (exists) return {false, reportText(files::text::kOutputExists, output), options.skipExisting};
    if (outcome.status == dted::ConvertStatus::Written)
        return {true, writtenText(input, output, outcome.damagedRecords, outcome.trusted)};
    return {false, reportText(outcome.result.message, outcome.result.detail)};
}

int convertOneCell(const std::string& input, const std::string& output, const batch::CellOptions& options, bool quiet) {
    // Must come before the conversion starts, or a stop during the write would leave the temporary
    // file behind.
    batch::removeTemporaryFileOnStop();
    const batch::CellReport report = convertCell(input, output, options);
    if (!report.written) std::cerr << kProgramName << ": " << report.text << '\n';
    if (report.written && !quiet) std::cerr << report.text << '\n';
    // Depends on the written flag alone; a report marked as a skip would still count as a failure
    // here.
    return report.written ? batch::kExitSuccess : batch::kExitFailure;
}

}  // namespace cli
