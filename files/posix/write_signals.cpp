#include <csignal>

#include "files/write_signals.h"

namespace files {

void ignoreSignalsThatKillWrites() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace files
