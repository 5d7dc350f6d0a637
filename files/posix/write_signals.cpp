#include <csignal>

#include "files/write_signals.h"

void ignoreSignalsThatKillWrites() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}
