// The posts of the cell in the store, decoded once, for everything that
// looks at heights rather than at bytes: statistics, pictures, the value
// under the pointer.
#pragma once

#include <cstddef>
#include <vector>

#include "files/bulk_memory.h"

namespace dted {

struct ElevationGrid {
    int lines = 0;                                   // longitude lines, west to east
    int points = 0;                                  // posts of each line, south to north
    std::vector<short, files::BulkAllocator<short>> posts;  // line after line

    short at(int line, int point) const { return posts[static_cast<std::size_t>(line) * points + point]; }
};

// The grid of the cell that getDTEDData last read into the store.
ElevationGrid gridFromStore();

}  // namespace dted
