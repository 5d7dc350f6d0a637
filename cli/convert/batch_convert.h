#pragma once

#include "cli/convert/command_line.h"

namespace cli {

// harlune-convert -o OUTDIR [-j N] [--force] [-q] INPUT...: converts every
// cell found, lists the failures and a summary on stderr, and gives the exit
// status: 0 all converted, 1 any failed. A stop signal ends the process by
// that signal once the workers are gone.
int convertBatch(const CommandLine& command);

// Where workers are started as programs of their own (Windows), main hands
// its arguments here first: the exit status of the worker, or -1 when they
// start no worker.
int runConvertWorker(int argc, char** argv);

}  // namespace cli
