// harlune-make: DTED cells made from elevation models that GDAL reads.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "batch/exit_codes.h"
#include "batch/usage_error.h"
#include "files/write_signals.h"
#include "make/make_command_line.h"
#include "make/make_run.h"

int main(int argc, char** argv) {
    files::ignoreSignalsThatKillWrites();
    const make::MakeCommand command = make::parseMakeCommand(argc, argv);
    if (!command.usageError.empty()) {
        std::cerr << batch::usageErrorText("harlune-make", command.usageError);
        return batch::kExitUsage;
    }
    switch (command.form) {
        case make::MakeForm::Help:
            std::cout << make::makeUsageText();
            return batch::kExitSuccess;
        case make::MakeForm::Version:
            std::cout << "harlune-make " HARLUNE_VERSION "\n";
            return batch::kExitSuccess;
        case make::MakeForm::Run:
            break;
    }
    const int status = make::runMake(command);
    // Every cell is published by its worker before this point. What exit()
    // would still do is GDAL's and PROJ's teardown (each driver deregistered,
    // the database closed): some 10 ms, a twentieth of a one-cell run. Only
    // the standard streams need flushing.
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}
