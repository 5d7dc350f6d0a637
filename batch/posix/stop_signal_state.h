// What a batch keeps of the signal set-up while it runs, on POSIX.
#pragma once

#include <csignal>

#include "batch/stop_signals.h"

namespace batch {

struct StopSignals::State {
    sigset_t waitMask;  // the mask to wait with: the stop signals let through
    sigset_t stopSet;
    struct sigaction previous[3];
};

}  // namespace batch
