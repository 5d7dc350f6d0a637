#include "batch/progress.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "batch/console.h"

namespace batch {

namespace {

// Cells vary in size and workers finish in bursts: the time a cell takes is
// averaged over about this many cells, so the time left neither jumps with
// each cell nor clings to the first ones.
constexpr double kCellsAveraged = 10;
constexpr std::size_t kColumnsUnknown = 80;

std::size_t knownColumns() {
    const std::size_t columns = terminalColumns();
    return columns > 0 ? columns : kColumnsUnknown;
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

// A console without escapes has the rest of the line overwritten instead.
std::string Progress::restOfLineErased(std::size_t written) const {
    if (terminalTakesEscapes()) return "\033[K";
    return std::string(columns_ > written + 1 ? columns_ - 1 - written : 0, ' ');
}

Progress::Progress(std::size_t total, std::size_t skipped, bool shown)
    : total_(total), skipped_(skipped), shown_(shown), started_(Clock::now()), lastDone_(started_) {
    if (shown_) startWatchingResize();
}

Progress::~Progress() {
    if (shown_) stopWatchingResize();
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
    if (terminalResized()) {
        columns_ = knownColumns();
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
    std::fprintf(stderr, "\r%s%s", line.c_str(), restOfLineErased(line.size()).c_str());
    std::fflush(stderr);
}

void Progress::clear() {
    if (!shown_) return;
    std::fprintf(stderr, "\r%s", restOfLineErased(0).c_str());
    if (!terminalTakesEscapes()) std::fputc('\r', stderr);
    drawn_.clear();
    std::fflush(stderr);
}

}  // namespace batch
