// The batch's progress for a program that watches it (the window): one
// tab-separated line on stdout per event, flushed at once.
#pragma once

#include <cstddef>
#include <string>

#include "batch/cell_search.h"

namespace batch {

class ProgressLines {
public:
    // Writes nothing when `shown` is false.
    explicit ProgressLines(bool shown) : shown_(shown) {}

    // How many converted, skipped, empty and failed lines will follow if the
    // batch is not stopped.
    void total(std::size_t count) const;
    void started(const std::string& input) const;
    void converted(const std::string& output) const;
    void skipped(const std::string& output) const;
    // A cell with nothing to write, so none was.
    void empty(const std::string& output) const;
    void failed(const BatchFailure& failure) const;
    void note(const SearchNote& note) const;

private:
    bool shown_;
};

}  // namespace batch
