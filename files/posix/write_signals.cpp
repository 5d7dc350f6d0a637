/*
 * With these ignored, a failing write returns EPIPE or EFBIG instead.
 */
#include "files/write_signals.h"

#include <csignal>

namespace files {

void ignoreSignalsThatKillWrites() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace files
