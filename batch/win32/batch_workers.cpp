// Windows cannot fork: each worker is this program started again, with its
// cell named on its command line, sending its report through a pipe. A
// worker that crashes takes only its own cell with it.
#include "batch/batch_workers.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "batch/stop_signals.h"
#include "batch/worker_job.h"
#include "files/safe_writer.h"
#include "files/win32/wide_paths.h"

namespace batch {

namespace {

constexpr DWORD kWaitMilliseconds = 250;
constexpr DWORD kPipeBytes = 64 * 1024;
const char* const kWorkerArgument = "--batch-worker";

// Quoted as the C library's parser takes it apart again.
std::wstring quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

std::wstring ownProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) return path.substr(0, length);
        path.resize(path.size() * 2);
    }
}

std::string describeEnd(DWORD status) {
    char text[64];
    if (status >= 0xC0000000u) {
        std::snprintf(text, sizeof text, "Worker process ended by exception 0x%08lX",
                      static_cast<unsigned long>(status));
    } else {
        std::snprintf(text, sizeof text, "Worker process ended without an outcome, status %lu",
                      static_cast<unsigned long>(status));
    }
    return text;
}

struct Worker {
    HANDLE process;
    DWORD pid;
    HANDLE pipe;  // read end; the worker writes its report and exits
    std::size_t cell;
    std::string said;
};

class Pool {
public:
    Pool(const std::vector<std::string>& outputs, int workers, const WorkerArguments& arguments,
         const WorkerEvents& events)
        : outputs_(outputs),
          most_(std::min<std::size_t>(static_cast<std::size_t>(workers), MAXIMUM_WAIT_OBJECTS)),
          arguments_(arguments),
          events_(events) {}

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
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        if (!::CreatePipe(&readEnd, &writeEnd, &inherited, kPipeBytes)) return failedToStart(cell, ::GetLastError());
        ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

        std::wstring command = quoted(ownProgram()) + L" " + files::widened(kWorkerArgument);
        for (const auto& argument : arguments_(cell)) command += L" " + quoted(files::widened(argument));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        PROCESS_INFORMATION started{};
        const BOOL ok =
            ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started);
        const DWORD error = ::GetLastError();
        ::CloseHandle(writeEnd);
        if (!ok) {
            ::CloseHandle(readEnd);
            return failedToStart(cell, error);
        }
        ::CloseHandle(started.hThread);
        running_.push_back({started.hProcess, started.dwProcessId, readEnd, cell, {}});
        if (events_.started) events_.started(cell);
        return true;
    }

    // Room for processes comes back as workers end, so the cell waits for
    // one to end; it fails only when none is left to wait for.
    bool failedToStart(std::size_t cell, DWORD error) {
        if (!running_.empty()) {
            full_ = true;
            return false;
        }
        events_.finished(cell, {false, "Worker process could not be started\n" +
                                           std::string(std::strerror(files::errnoFor(error)))});
        return true;
    }

    void waitForWorkers() {
        std::vector<HANDLE> processes;
        for (const auto& worker : running_) processes.push_back(worker.process);
        const DWORD woke =
            ::WaitForMultipleObjects(static_cast<DWORD>(processes.size()), processes.data(), FALSE, kWaitMilliseconds);
        if (woke == WAIT_TIMEOUT || woke == WAIT_FAILED) return;
        for (std::size_t i = running_.size(); i-- > 0;) {
            if (::WaitForSingleObject(running_[i].process, 0) != WAIT_OBJECT_0) continue;
            finish(running_[i]);
            running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
            full_ = false;
        }
    }

    void finish(Worker& worker) {
        char chunk[4096];
        DWORD n = 0;
        while (::ReadFile(worker.pipe, chunk, sizeof chunk, &n, nullptr) && n > 0) worker.said.append(chunk, n);
        ::CloseHandle(worker.pipe);
        DWORD status = 0;
        ::GetExitCodeProcess(worker.process, &status);
        ::CloseHandle(worker.process);
        if (const auto report = decodeReport(worker.said)) {
            events_.finished(worker.cell, *report);
            return;
        }
        // The writer removes its temporary file on every way out it takes,
        // but a worker that crashed or was ended cannot.
        files::removeTemporaryFiles(outputs_[worker.cell], static_cast<pid_t>(worker.pid));
        if (!stops_.caught()) events_.finished(worker.cell, {false, describeEnd(status)});
    }

    // Ctrl+C reaches the workers from the console; the batch does not wait
    // on any that it did not reach, and removes what those leave.
    void tellWorkersToStop() {
        for (const auto& worker : running_) ::TerminateProcess(worker.process, static_cast<UINT>(128 + SIGTERM));
        toldToStop_ = true;
    }

    const std::vector<std::string>& outputs_;
    const std::size_t most_;
    const WorkerArguments& arguments_;
    const WorkerEvents& events_;
    StopSignals stops_;
    std::vector<Worker> running_;
    std::size_t next_ = 0;
    bool full_ = false;  // a worker could not be started for want of room
    bool toldToStop_ = false;
};

}  // namespace

int runInWorkers(const std::vector<std::string>& outputs, int workers, const CellWork&,
                 const WorkerArguments& arguments, const WorkerEvents& events) {
    return Pool(outputs, workers, arguments, events).run();
}

int coreCount() {
    DWORD_PTR allowed = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &allowed, &system) && allowed != 0) {
        return __builtin_popcountll(static_cast<unsigned long long>(allowed));
    }
    return 1;
}

int runAsWorker(int argc, char** argv, const StartedWork& work) {
    if (argc < 2 || std::strcmp(argv[1], kWorkerArgument) != 0) return -1;
    removeTemporaryFileOnStop();
    const std::string report = encodeReport(work(std::vector<std::string>(argv + 2, argv + argc)));
    ::_setmode(::_fileno(stdout), _O_BINARY);
    std::fwrite(report.data(), 1, report.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace batch
