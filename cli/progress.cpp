#include "progress.h"

#include <cstdio>
#include <string>

namespace {

std::string minutesAndSeconds(double seconds) {
    const long whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

Progress::Progress(std::size_t total, bool shown) : total_(total), shown_(shown), started_(Clock::now()) {}

void Progress::update(std::size_t done, std::size_t failed) {
    done_ = done;
    failed_ = failed;
    refresh();
}

void Progress::refresh() {
    if (!shown_) return;
    const double elapsed = std::chrono::duration<double>(Clock::now() - started_).count();
    // Until the first cell is done there is nothing to judge the rest by.
    const std::string left =
        done_ == 0 ? "-:--" : minutesAndSeconds(elapsed / static_cast<double>(done_) * static_cast<double>(total_ - done_));
    char line[160];
    std::snprintf(line, sizeof line, "%zu/%zu cells, %zu failed, %s elapsed, %s left", done_, total_, failed_,
                  minutesAndSeconds(elapsed).c_str(), left.c_str());
    if (drawn_ == line) return;
    drawn_ = line;
    std::fprintf(stderr, "\r%s\033[K", line);
    std::fflush(stderr);
}

void Progress::clear() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    drawn_.clear();
    std::fflush(stderr);
}
