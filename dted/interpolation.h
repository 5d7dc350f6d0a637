// The values between neighbouring posts A (south or west) and B, at one and
// two thirds of the way from A: A + (B-A)/3 and A + 2(B-A)/3, with the
// division truncated toward zero, so both lean toward A. A void neighbour
// makes the new post void.
#pragma once

#include <cstdint>

#include "dted_layout.h"

namespace dted {

// For i < n: first[i] and second[i] between a[i] and b[i].
//
// Worked in unsigned 16-bit lanes so that the loop vectorises eight posts at
// a time: |B-A| always fits in 16 bits, the quotient by 3 comes from a
// high-half multiply, and every result lies between A and B, so wrapping
// arithmetic gives it exactly.
inline void interpolateThirds(const short* __restrict a, const short* __restrict b, short* __restrict first,
                              short* __restrict second, int n) {
    for (int i = 0; i < n; ++i) {
        const std::uint16_t ua = static_cast<std::uint16_t>(a[i]);
        const std::uint16_t ub = static_cast<std::uint16_t>(b[i]);
        const bool rising = b[i] > a[i];
        const std::uint16_t span = rising ? static_cast<std::uint16_t>(ub - ua) : static_cast<std::uint16_t>(ua - ub);
        const std::uint16_t third = static_cast<std::uint16_t>((static_cast<std::uint32_t>(span) * 0xAAABu) >> 17);
        const std::uint16_t rest = static_cast<std::uint16_t>(span - 3 * third);
        const std::uint16_t twoThirds = static_cast<std::uint16_t>(2 * third + (rest >> 1));
        const bool isVoid = a[i] == kVoidElevation || b[i] == kVoidElevation;
        const std::uint16_t v1 =
            rising ? static_cast<std::uint16_t>(ua + third) : static_cast<std::uint16_t>(ua - third);
        const std::uint16_t v2 =
            rising ? static_cast<std::uint16_t>(ua + twoThirds) : static_cast<std::uint16_t>(ua - twoThirds);
        first[i] = isVoid ? kVoidElevation : static_cast<short>(v1);
        second[i] = isVoid ? kVoidElevation : static_cast<short>(v2);
    }
}

}  // namespace dted
