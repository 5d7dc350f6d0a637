/*
 * Runs one conversion and turns its status into a message and an exit status. convertCell words
 * the outcome without printing, so that other callers can reuse it; convertOneCell prints it.
 */
#include "single_convert.h"

#include <iostream>

#include "convert_command.h"
#include "exit_codes.h"

CellReport convertCell(const std::string& input, const std::string& output, bool force) {
    // The callback gives the same answer whatever it is asked, so nothing here waits for a user.
    const auto outcome = dted::runConvertCommand(input, output, [force](const std::string&) { return force; });
    switch (outcome.status) {
        case dted::ConvertStatus::Written:
            return {true, outcome.result.text()};
        case dted::ConvertStatus::Declined:
            return {false, "Output file exists; use --force to replace it\n" + output};
        case dted::ConvertStatus::Failed:
            break;
    }
    return {false, outcome.result.text()};
}

int convertOneCell(const std::string& input, const std::string& output, bool force, bool quiet) {
    const CellReport report = convertCell(input, output, force);
    if (!report.written || !quiet) std::cerr << report.text << '\n';
    return report.written ? kExitSuccess : kExitFailure;
}
