// harlune-convert: the command-line face of the Convert command, for one cell
// or for whole folders of them.
#include <iostream>

#include "cli/convert/batch_convert.h"
#include "cli/convert/command_line.h"
#include "batch/console.h"
#include "batch/exit_codes.h"
#include "cli/convert/single_convert.h"
#include "batch/usage_error.h"
#include "files/write_signals.h"

int main(int argc, char** argv) {
    ignoreSignalsThatKillWrites();
    if (const int worker = runConvertWorker(argc, argv); worker >= 0) return worker;
    prepareConsole();
    const CommandLine command = parseCommandLine(argc, argv);
    if (!command.usageError.empty()) {
        std::cerr << usageErrorText(kProgramName, command.usageError);
        return kExitUsage;
    }
    switch (command.form) {
        case CommandForm::Help:
            std::cout << usageText();
            return kExitSuccess;
        case CommandForm::Version:
            std::cout << "harlune-convert " HARLUNE_VERSION "\n";
            return kExitSuccess;
        case CommandForm::Batch:
            return convertBatch(command);
        case CommandForm::Single:
            break;
    }
    return convertOneCell(command.paths[0], command.paths[1], {command.force, command.acceptDamaged, command.sync},
                          command.quiet);
}
