// Ctrl+C, SIGTERM and a hang-up stop a batch. While one runs they are held
// back but for the moments the batch waits for its workers, so that a stop
// can never slip in between looking at the flag and going to sleep.
#pragma once

#include <csignal>

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that asked the batch to stop, or 0. One still held back
    // counts: a worker ended by the same Ctrl+C may be seen first.
    int caught() const;

    // The signal mask to wait with: the stop signals let through.
    const sigset_t* waitMask() const { return &waitMask_; }

    // In a forked worker: from now on a stop signal removes the temporary
    // file the worker is writing and ends it by that signal.
    void becomeWorker() const;

private:
    sigset_t waitMask_;
    sigset_t stopSet_;
    struct sigaction previous_[3];
};

// A full pipe reader gone (SIGPIPE) or a file-size limit reached (SIGXFSZ)
// would kill the process mid-write; ignored, the write fails with a reason
// the run reports, and the temporary file is removed.
void ignoreSignalsThatKillWrites();

// For the single form: a stop signal removes the temporary file being
// written and ends the process by that signal. Signals ignored at start stay
// ignored.
void removeTemporaryFileOnStop();

// Ends this process by `signal`, as a program that does not catch it would
// end, so that the shell sees the batch was stopped.
[[noreturn]] void endBySignal(int signal);
