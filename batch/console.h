// The terminal the command-line programs draw on, one seam for the system's
// own: posix/console.cpp, win32/console.cpp (the Windows console, in UTF-8).
#pragma once

#include <cstddef>

namespace batch {

// Readies stdout and stderr for UTF-8 text; once, at the start of main.
void prepareConsole();

// True when stderr is a terminal or console.
bool stderrIsTerminal();

// The width of the terminal on stderr, or 0 when it is unknown.
std::size_t terminalColumns();

// Between start and stop, terminalResized() tells whether the terminal
// changed its size since it was last asked (true the first time).
void startWatchingResize();
void stopWatchingResize();
bool terminalResized();

// True when the terminal takes ANSI escapes (erase to end of line); the
// old Windows console does not.
bool terminalTakesEscapes();

}  // namespace batch
