// harlune-make: DTED cells made from elevation models that GDAL reads.
#include <iostream>

#include "exit_codes.h"
#include "make_command_line.h"
#include "make_run.h"
#include "usage_error.h"
#include "write_signals.h"

int main(int argc, char** argv) {
    ignoreSignalsThatKillWrites();
    const make::MakeCommand command = make::parseMakeCommand(argc, argv);
    if (!command.usageError.empty()) {
        std::cerr << usageErrorText("harlune-make", command.usageError);
        return kExitUsage;
    }
    switch (command.form) {
        case make::MakeForm::Help:
            std::cout << make::makeUsageText();
            return kExitSuccess;
        case make::MakeForm::Version:
            std::cout << "harlune-make " HARLUNE_VERSION "\n";
            return kExitSuccess;
        case make::MakeForm::Run:
            break;
    }
    return make::runMake(command);
}
