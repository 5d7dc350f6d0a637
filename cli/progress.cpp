#include "progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace {

// Cells vary in size and workers finish in bursts: the time a cell takes is
// averaged over about this many cells, so the time left neither jumps with
// each cell nor clings to the first ones.
constexpr double kCellsAveraged = 10;
constexpr std::size_t kColumnsUnknown = 80;

volatile std::sig_atomic_t resized = 1;

void noteResize(int) { resized = 1; }

std::size_t terminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return kColumnsUnknown;
}

std::string minutesAndSeconds(double seconds) {
    const long whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

// The fullest of the lines that fits, else the shortest cut to fit: the last
// column is left free, since writing into it makes some terminals wrap.
std::string fitted(std::initializer_list<std::string> fullestFirst, std::size_t columns) {
    const std::size_t room = columns > 1 ? columns - 1 : 1;
    for (const auto& line : fullestFirst) {
        if (line.size() <= room) return line;
    }
    return (fullestFirst.end() - 1)->substr(0, room);
}

}  // namespace

Progress::Progress(std::size_t total, std::size_t skipped, bool shown)
    : total_(total), skipped_(skipped), shown_(shown), started_(Clock::now()), lastDone_(started_) {
    if (!shown_) return;
    struct sigaction action {};
    action.sa_handler = noteResize;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGWINCH, &action, &previousResize_);
}

Progress::~Progress() {
    if (shown_) ::sigaction(SIGWINCH, &previousResize_, nullptr);
}

void Progress::update(std::size_t done, std::size_t failed) {
    const Clock::time_point now = Clock::now();
    if (done > done_) {
        const double sample =
            std::chrono::duration<double>(now - lastDone_).count() / static_cast<double>(done - done_);
        const double weight =
            std::max(static_cast<double>(done - done_) / static_cast<double>(done), 1 / kCellsAveraged);
        secondsPerCell_ += weight * (sample - secondsPerCell_);
        lastDone_ = now;
    }
    done_ = done;
    failed_ = failed;
    refresh();
}

std::string Progress::timeLeft(Clock::time_point now) const {
    // Until the first cell is done there is nothing to judge the rest by.
    if (done_ == 0) return "-:--";
    const double left = static_cast<double>(total_ - skipped_ - done_);
    const double sinceLast = std::chrono::duration<double>(now - lastDone_).count();
    // Counts down between cells, but never below what the cells after the
    // next one need.
    return minutesAndSeconds(std::max(secondsPerCell_ * left - sinceLast, secondsPerCell_ * std::max(left - 1, 0.0)));
}

void Progress::refresh() {
    if (!shown_) return;
    if (resized) {
        resized = 0;
        columns_ = terminalColumns();
        drawn_.clear();
    }
    const Clock::time_point now = Clock::now();
    const std::string cells = std::to_string(skipped_ + done_) + "/" + std::to_string(total_);
    const std::string failed = std::to_string(failed_) + " failed";
    const std::string elapsed = minutesAndSeconds(std::chrono::duration<double>(now - started_).count()) + " elapsed";
    const std::string left = timeLeft(now) + " left";
    const std::string line =
        fitted({cells + " cells, " + failed + ", " + elapsed + ", " + left, cells + " cells, " + failed + ", " + left,
                cells + ", " + failed + ", " + left, cells + ", " + failed, cells},
               columns_);
    if (drawn_ == line) return;
    drawn_ = line;
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
}

void Progress::clear() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    drawn_.clear();
    std::fflush(stderr);
}
