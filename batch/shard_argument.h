// --shard K/N, as harlune-make and harlune-convert -o both take it: a run
// split over N machines, this one doing the items whose place in the sorted
// list is K modulo N.
#pragma once

#include <string>

#include "batch/number_argument.h"

namespace batch {

constexpr long kMostShards = 1000000;

inline const char* const kShardUsage = "--shard needs K/N, N from 1 and K from 0 to N-1";

// True, with `index` K and `count` N set, when `text` is "K/N".
inline bool readShard(const std::string& text, int& index, int& count) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    return readNumber(text.substr(slash + 1), 1, kMostShards, count) &&
           readNumber(text.substr(0, slash), 0, count - 1, index);
}

}  // namespace batch
