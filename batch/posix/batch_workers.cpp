#include "batch/batch_workers.h"

#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "batch/posix/stop_signal_state.h"
#include "batch/worker_job.h"
#include "files/full_io.h"
#include "files/safe_writer.h"

namespace batch {

namespace {

constexpr long kWaitNanoseconds = 250'000'000;

struct Worker {
    pid_t pid;
    int pipe;  // read end; the worker writes its report and exits
    std::size_t cell;
    std::string said;
};

[[noreturn]] void work(const CellWork& cellWork, std::size_t cell, int pipe, const StopSignals& stops) {
    stops.becomeWorker();
    const std::string message = encodeReport(cellWork(cell));
    files::writeFully(pipe, message.data(), message.size());
    ::_exit(0);
}

std::string describeEnd(int status) {
    if (WIFSIGNALED(status)) return "Worker process ended by signal: " + std::string(strsignal(WTERMSIG(status)));
    return "Worker process ended without an outcome, status " + std::to_string(WEXITSTATUS(status));
}

class Pool {
public:
    Pool(const std::vector<std::string>& outputs, int workers, const CellWork& work, const WorkerEvents& events)
        : outputs_(outputs), most_(static_cast<std::size_t>(workers)), work_(work), events_(events) {}

    int run() {
        while (true) {
            while (!stops_.caught() && !full_ && running_.size() < most_ && next_ < outputs_.size()) {
                if (start(next_)) ++next_;
            }
            if (running_.empty()) break;
            waitForWorkers();
            if (stops_.caught() && !toldToStop_) tellWorkersToStop();
            events_.waiting();
        }
        return stops_.caught();
    }

private:
    // False when the system has no room for another worker just now.
    bool start(std::size_t cell) {
        if (events_.preparing) events_.preparing(cell);
        int ends[2];
        if (::pipe(ends) != 0) return failedToStart(cell);
        const pid_t pid = ::fork();
        if (pid < 0) {
            const int saved = errno;
            ::close(ends[0]);
            ::close(ends[1]);
            errno = saved;
            return failedToStart(cell);
        }
        if (pid == 0) {
            // The other workers' pipes would only use up the descriptors
            // this worker needs for its cell.
            for (const auto& other : running_) ::close(other.pipe);
            ::close(ends[0]);
            work(work_, cell, ends[1], stops_);
        }
        ::close(ends[1]);
        running_.push_back({pid, ends[0], cell, {}});
        if (events_.started) events_.started(cell);
        return true;
    }

    // Process and descriptor limits leave room again as workers end, so the
    // cell waits for one to end; it fails only when none is left to wait for.
    bool failedToStart(std::size_t cell) {
        const bool atALimit = errno == EAGAIN || errno == EMFILE || errno == ENFILE;
        if (atALimit && !running_.empty()) {
            full_ = true;
            return false;
        }
        events_.finished(cell, {false, "Worker process could not be started\n" + std::string(std::strerror(errno))});
        return true;
    }

    void waitForWorkers() {
        std::vector<pollfd> watched;
        for (const auto& worker : running_) watched.push_back({worker.pipe, POLLIN, 0});
        const timespec wait{0, kWaitNanoseconds};
        if (::ppoll(watched.data(), watched.size(), &wait, &stops_.state().waitMask) <= 0) return;
        for (std::size_t i = watched.size(); i-- > 0;) {
            if (watched[i].revents != 0 && !readFrom(running_[i])) {
                finish(running_[i]);
                running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
                full_ = false;
            }
        }
    }

    // False once the worker has said all it will.
    static bool readFrom(Worker& worker) {
        char chunk[4096];
        const ssize_t n = ::read(worker.pipe, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) return true;
        if (n <= 0) return false;
        worker.said.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    void finish(const Worker& worker) {
        ::close(worker.pipe);
        int status = 0;
        while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (const auto report = decodeReport(worker.said)) {
            events_.finished(worker.cell, *report);
            return;
        }
        // The writer removes its temporary file on every way out it takes,
        // but a worker that crashed cannot.
        files::removeTemporaryFiles(outputs_[worker.cell], worker.pid);
        if (!stops_.caught()) events_.finished(worker.cell, {false, describeEnd(status)});
    }

    // Ctrl+C reaches the workers from the terminal, but a signal sent to
    // this process alone must end them too.
    void tellWorkersToStop() {
        for (const auto& worker : running_) ::kill(worker.pid, SIGTERM);
        toldToStop_ = true;
    }

    const std::vector<std::string>& outputs_;
    const std::size_t most_;
    const CellWork& work_;
    const WorkerEvents& events_;
    StopSignals stops_;
    std::vector<Worker> running_;
    std::size_t next_ = 0;
    bool full_ = false;  // a worker could not be started for want of room
    bool toldToStop_ = false;
};

}  // namespace

int runInWorkers(const std::vector<std::string>& outputs, int workers, const CellWork& work, const WorkerArguments&,
                 const WorkerEvents& events) {
    return Pool(outputs, workers, work, events).run();
}

int coreCount() {
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

// Workers are forked here, never started as programs of their own.
int runAsWorker(int, char**, const StartedWork&) { return -1; }

}  // namespace batch
