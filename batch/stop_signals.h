// Ctrl+C, SIGTERM and a hang-up stop a batch. While one runs they are held
// back but for the moments the batch waits for its workers, so that a stop
// can never slip in between looking at the flag and going to sleep.
// On Windows the stops are Ctrl+C, Ctrl+Break and the console closing,
// reported as SIGINT, SIGBREAK and SIGTERM (win32/stop_signals.cpp).
#pragma once

#include <csignal>
#include <memory>
#include <string>

namespace batch {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that asked the batch to stop, or 0. One still held back
    // counts: a worker ended by the same Ctrl+C may be seen first.
    int caught() const;

    // What the system keeps for the batch while it runs: on POSIX the mask
    // to wait with (posix/stop_signal_state.h).
    struct State;
    const State& state() const { return *state_; }

    // In a forked worker: from now on a stop signal removes the temporary
    // file the worker is writing and ends it by that signal.
    void becomeWorker() const;

private:
    std::unique_ptr<State> state_;
};

// The stop's name, for "stopped by ...".
std::string describeStop(int signal);

// For the single form: a stop signal removes the temporary file being
// written and ends the process by that signal. Signals ignored at start stay
// ignored.
void removeTemporaryFileOnStop();

// Ends this process by `signal`, as a program that does not catch it would
// end, so that the shell sees the batch was stopped.
[[noreturn]] void endBySignal(int signal);

}  // namespace batch
