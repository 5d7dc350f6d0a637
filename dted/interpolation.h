// The value between two neighbouring posts A (south or west) and B, at one
// or two thirds of the way from A. Integer arithmetic with truncation toward
// zero, so both new values lean toward A; a void neighbour makes the new
// post void.
#pragma once

#include "dted_layout.h"

namespace dted {

inline short interpolateThird(short a, short b, int thirds) {
    if (a == kVoidElevation || b == kVoidElevation) return kVoidElevation;
    return static_cast<short>(a + (thirds * (b - a)) / 3);
}

}  // namespace dted
