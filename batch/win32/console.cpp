#include "batch/console.h"

#include <windows.h>

namespace batch {

namespace {

bool escapes = false;
std::size_t watchedColumns = 0;

HANDLE standardError() { return ::GetStdHandle(STD_ERROR_HANDLE); }

}  // namespace

// Text goes out in UTF-8 as it is kept; Windows Terminal and the Windows
// 10 console take escapes once asked to, the old console never.
void prepareConsole() {
    ::SetConsoleOutputCP(CP_UTF8);
    DWORD mode = 0;
    escapes = ::GetConsoleMode(standardError(), &mode) &&
              ::SetConsoleMode(standardError(), mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

bool stderrIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(standardError(), &mode) != 0;
}

std::size_t terminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(standardError(), &info)) return 0;
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

// The console sends no signal on a resize: the width is looked at again.
void startWatchingResize() { watchedColumns = 0; }

void stopWatchingResize() {}

bool terminalResized() {
    const std::size_t columns = terminalColumns();
    if (columns == watchedColumns && columns != 0) return false;
    watchedColumns = columns;
    return true;
}

bool terminalTakesEscapes() { return escapes; }

}  // namespace batch
