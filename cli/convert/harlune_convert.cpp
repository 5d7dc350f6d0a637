// harlune-convert: the command-line face of the Convert command, for one cell
// or for whole folders of them.
#include <iostream>

#include "batch/console.h"
#include "batch/exit_codes.h"
#include "batch/usage_error.h"
#include "cli/convert/batch_convert.h"
#include "cli/convert/command_line.h"
#include "cli/convert/single_convert.h"
#include "files/write_signals.h"

// The order of the first steps matters. Signals that would kill a write are ignored before
// anything else, so this also holds when the process turns out to be a worker. A worker's result
// of zero or more is the exit status and ends the run before the console is prepared or the
// arguments are parsed; a negative result means an ordinary run.
int main(int argc, char** argv) {
    files::ignoreSignalsThatKillWrites();
    if (const int worker = cli::runConvertWorker(argc, argv); worker >= 0) return worker;
    batch::prepareConsole();
    const cli::CommandLine command = cli::parseCommandLine(argc, argv);
    if (!command.usageError.empty()) {
        std::cerr << batch::usageErrorText(cli::kProgramName, command.usageError);
        return batch::kExitUsage;
    }
    switch (command.form) {
        case cli::CommandForm::Help:
            std::cout << cli::usageText();
            return batch::kExitSuccess;
        case cli::CommandForm::Version:
            std::cout << "harlune-convert " HARLUNE_VERSION "\n";
            return batch::kExitSuccess;
        case cli::CommandForm::Batch:
            return cli::convertBatch(command);
        case cli::CommandForm::Single:
            break;
    }
    // Indexes both paths without a check, so a Single command with no usage error must carry INPUT
    // and OUTPUT.
    return cli::convertOneCell(command.paths[0], command.paths[1], {command.force, command.acceptDamaged, command.sync},
                               command.quiet);
}
