/*
 * Asks the terminal behind stderr for its size, and keeps a flag that the SIGWINCH handler raises
 * and terminalResized lowers.
 */
#include "batch/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

namespace batch {

namespace {

volatile std::sig_atomic_t resized = 1;
struct sigaction previousResize {};

void noteResize(int) { resized = 1; }

}  // namespace

void prepareConsole() {}

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO); }

std::size_t terminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0) return size.ws_col;
    return 0;
}

void startWatchingResize() {
    // Makes the first terminalResized report a resize, so that Progress reads the width before its
    // first line.
    resized = 1;
    struct sigaction action {};
    action.sa_handler = noteResize;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGWINCH, &action, &previousResize);
}

void stopWatchingResize() { ::sigaction(SIGWINCH, &previousResize, nullptr); }

bool terminalResized() {
    if (!resized) return false;
    // Lowered before the caller reads the width, so a resize during that read raises it again.
    resized = 0;
    return true;
}

bool terminalTakesEscapes() { return true; }

}  // namespace batch
