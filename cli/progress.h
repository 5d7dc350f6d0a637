// The batch's one-line progress display on a terminal: cells done of all,
// failures so far, time spent and time still needed.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

class Progress {
public:
    // Draws on stderr, or nothing when `shown` is false.
    Progress(std::size_t total, bool shown);

    void update(std::size_t done, std::size_t failed);
    // Draws the line again with the time now.
    void refresh();
    // Removes the line, leaving the cursor where it started.
    void clear();

private:
    using Clock = std::chrono::steady_clock;

    std::size_t total_;
    bool shown_;
    Clock::time_point started_;
    std::size_t done_ = 0;
    std::size_t failed_ = 0;
    std::string drawn_;  // the line on the terminal now
};
