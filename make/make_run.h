// harlune-make's run: sources looked at, the cells they cover planned (and
// sharded), each cell made in a worker of the batch, and the summary.
#pragma once

#include "make/make_command_line.h"

namespace make {

// Exit status: 0 every cell made or skipped, 1 any failed or any source
// refused. A stop signal ends the process by that signal once the workers
// are gone.
int runMake(const MakeCommand& command);

}  // namespace make
