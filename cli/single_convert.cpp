#include "single_convert.h"

#include <iostream>

#include "convert_command.h"
#include "exit_codes.h"

int convertOneCell(const std::string& input, const std::string& output, bool force) {
    const auto outcome = dted::runConvertCommand(input, output, [force](const std::string&) { return force; });
    switch (outcome.status) {
        case dted::ConvertStatus::Written:
            std::cerr << outcome.result.text() << '\n';
            return kExitSuccess;
        case dted::ConvertStatus::Declined:
            std::cerr << "Output file exists; use --force to replace it\n" << output << '\n';
            return kExitFailure;
        case dted::ConvertStatus::Failed:
            break;
    }
    std::cerr << outcome.result.text() << '\n';
    return kExitFailure;
}
