// Windows has no stop signals: the console calls a handler, on a thread of
// its own, for Ctrl+C, Ctrl+Break and its closing. Every process attached to
// the console gets the call, the batch's workers included.
#include "batch/stop_signals.h"

#include <windows.h>

#include <cstdlib>

#include "files/safe_writer.h"
#include "files/win32/wide_paths.h"

namespace batch {

struct StopSignals::State {};

namespace {

volatile LONG caughtSignal = 0;

int signalFor(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
            return SIGINT;
        case CTRL_BREAK_EVENT:
            return SIGBREAK;
        default:
            return SIGTERM;
    }
}

BOOL WINAPI noteStop(DWORD event) {
    ::InterlockedExchange(&caughtSignal, signalFor(event));
    return TRUE;
}

BOOL WINAPI removeTemporaryAndEnd(DWORD event) {
    const char* temporary = files::pendingTemporaryFile();
    if (temporary[0] != '\0') ::DeleteFileW(files::win32Path(temporary).c_str());
    ::ExitProcess(static_cast<UINT>(128 + signalFor(event)));
}

}  // namespace

StopSignals::StopSignals() : state_(std::make_unique<State>()) {
    caughtSignal = 0;
    ::SetConsoleCtrlHandler(noteStop, TRUE);
}

StopSignals::~StopSignals() { ::SetConsoleCtrlHandler(noteStop, FALSE); }

int StopSignals::caught() const { return static_cast<int>(caughtSignal); }

void StopSignals::becomeWorker() const {
    ::SetConsoleCtrlHandler(noteStop, FALSE);
    removeTemporaryFileOnStop();
}

void removeTemporaryFileOnStop() { ::SetConsoleCtrlHandler(removeTemporaryAndEnd, TRUE); }

// The status a POSIX shell would show; Windows has no death by signal.
void endBySignal(int signal) { std::_Exit(128 + signal); }

std::string describeStop(int signal) {
    switch (signal) {
        case SIGINT:
            return "Ctrl+C";
        case SIGBREAK:
            return "Ctrl+Break";
        default:
            return "the console closing";
    }
}

}  // namespace batch
