// Fresh memory is costly to fault in 4 KiB at a time (tens of thousands of
// faults for one cell); the large buffers ask for transparent huge pages
// where the kernel grants them.
#pragma once

#include <cstddef>

namespace dted {

constexpr std::size_t kHugePageSize = std::size_t{1} << 21;

// Marks [start, start + length) for huge pages; harmless where unsupported.
bool adviseHugePages(void* start, std::size_t length);

}  // namespace dted
