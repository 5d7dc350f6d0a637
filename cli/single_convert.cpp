#include "single_convert.h"

#include <iostream>

#include "convert_command.h"
#include "exit_codes.h"

CellReport convertCell(const std::string& input, const std::string& output, const CellOptions& options) {
    dted::DamageQuestion mayConvertDamaged;
    if (options.acceptDamaged) mayConvertDamaged = [](const dted::Result&) { return true; };
    const auto outcome = dted::runConvertCommand(
        input, output, [&options](const std::string&) { return options.force; }, mayConvertDamaged);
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

int convertOneCell(const std::string& input, const std::string& output, const CellOptions& options, bool quiet) {
    const CellReport report = convertCell(input, output, options);
    if (!report.written || !quiet) std::cerr << report.text << '\n';
    return report.written ? kExitSuccess : kExitFailure;
}
