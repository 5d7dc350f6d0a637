/*
 * Catches the signals that stop a batch and keeps them blocked outside its waits. The handler only
 * records the number in caughtSignal; caught() reads that, or else looks among the pending
 * signals. A forked worker and the single form use another handler, which deletes the temporary
 * file and ends the process by the signal. stopSet names the signals taken over, for the other
 * methods to go by.
 */
#include <string.h>
#include <unistd.h>

#include <cstdlib>

#include "batch/posix/stop_signal_state.h"
#include "files/safe_writer.h"

namespace batch {

namespace {

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t caughtSignal = 0;

void noteStop(int signal) { caughtSignal = signal; }

void removeTemporaryAndEnd(int signal) {
    const char* temporary = files::pendingTemporaryFile();
    if (temporary[0] != '\0') ::unlink(temporary);
    // The signal is blocked while its own handler runs, so raise leaves it pending; the default
    // action ends the process as the handler returns.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A signal ignored when the program started (nohup, a background job of a
// non-interactive shell) stays ignored, as the user asked.
bool wasIgnored(const struct sigaction& action) { return action.sa_handler == SIG_IGN; }

void install(int signal, void (*handler)(int), struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, previous);
}

bool isIgnored(int signal) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return wasIgnored(current);
}

}  // namespace

StopSignals::StopSignals() : state_(std::make_unique<State>()) {
    State& state = *state_;
    caughtSignal = 0;
    sigemptyset(&state.stopSet);
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        ::sigaction(kStopSignals[i], nullptr, &state.previous[i]);
        // Left out of stopSet, an ignored signal is also passed over by caught() and
        // becomeWorker().
        if (wasIgnored(state.previous[i])) continue;
        sigaddset(&state.stopSet, kStopSignals[i]);
        install(kStopSignals[i], noteStop, nullptr);
    }
    ::sigprocmask(SIG_BLOCK, &state.stopSet, &state.waitMask);
    for (int signal : kStopSignals) {
        // waitMask holds the mask from before the block; taking the stops out lets them through
        // during the wait even if the caller had them blocked.
        if (sigismember(&state.stopSet, signal)) sigdelset(&state.waitMask, signal);
    }
}

StopSignals::~StopSignals() {
    // A stop still held back was already reported by caught(); taken here, it
    // cannot end the process the moment it is let through, before the batch
    // has said what it did.
    const timespec now{0, 0};
    while (::sigtimedwait(&state_->stopSet, nullptr, &now) > 0) {
    }
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        ::sigaction(kStopSignals[i], &state_->previous[i], nullptr);
    }
    ::sigprocmask(SIG_UNBLOCK, &state_->stopSet, nullptr);
}

int StopSignals::caught() const {
    if (caughtSignal != 0) return caughtSignal;
    sigset_t pending;
    ::sigpending(&pending);
    for (int signal : kStopSignals) {
        if (sigismember(&state_->stopSet, signal) && sigismember(&pending, signal)) return signal;
    }
    return 0;
}

// The handlers go in before the mask opens: a stop that reached the worker since the fork is held
// until then, and noteStop would merely record it.
void StopSignals::becomeWorker() const {
    for (int signal : kStopSignals) {
        if (sigismember(&state_->stopSet, signal)) install(signal, removeTemporaryAndEnd, nullptr);
    }
    ::sigprocmask(SIG_SETMASK, &state_->waitMask, nullptr);
}

void removeTemporaryFileOnStop() {
    for (int signal : kStopSignals) {
        if (!isIgnored(signal)) install(signal, removeTemporaryAndEnd, nullptr);
    }
}

void endBySignal(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    // Were the signal still blocked, raise would only leave it pending and not end the process.
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);
}

std::string describeStop(int signal) { return strsignal(signal); }

}  // namespace batch
