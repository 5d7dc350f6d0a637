// The batch's one-line progress display on a terminal: cells done of all,
// failures so far, time spent and time still needed, cut to the terminal's
// width and drawn again when the terminal is resized.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace batch {

class Progress {
public:
    // Draws on stderr, or nothing when `shown` is false. `skipped` of the
    // `total` cells count as done from the start, but not in the time left.
    Progress(std::size_t total, std::size_t skipped, bool shown);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `done` of the cells not skipped have come to an outcome.
    void update(std::size_t done, std::size_t failed);
    // Draws the line again with the time now.
    void refresh();
    // Removes the line, leaving the cursor where it started.
    void clear();

private:
    using Clock = std::chrono::steady_clock;

    std::string timeLeft(Clock::time_point now) const;
    std::string restOfLineErased(std::size_t written) const;

    std::size_t total_;
    std::size_t skipped_;
    bool shown_;
    Clock::time_point started_;
    Clock::time_point lastDone_;
    std::size_t done_ = 0;
    std::size_t failed_ = 0;
    double secondsPerCell_ = 0;  // smoothed over the cells done lately
    std::size_t columns_ = 0;    // of the terminal, read again after a resize
    std::string drawn_;          // the line on the terminal now
};

}  // namespace batch
