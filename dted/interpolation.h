// The values between neighbouring posts A (south or west) and B, i/F of the
// way from A: A + (B-A)·i/F with the division truncated toward zero, so they
// lean toward A. A void keeps its own footprint: beside one void neighbour a
// post takes the nearer neighbour's value (void when that is the void one,
// and at the exact midpoint), and between two voids it is void. No value is
// ever made from a void, and no measured value is thrown away near one.
#pragma once

#include <cstdint>

#include "dted/dted_layout.h"

namespace dted {

enum class NearerNeighbour { A, B, Neither };

constexpr NearerNeighbour nearerNeighbour(int i, int factor) {
    return 2 * i < factor ? NearerNeighbour::A : 2 * i > factor ? NearerNeighbour::B : NearerNeighbour::Neither;
}

// floor(x / F) for every 16-bit x, from the high half of a 16 x 16-bit
// product and a shift: (x · M) >> (16 + kShift) with M = ceil(2^(16+kShift) / F)
// is exact wherever x · (M·F - 2^(16+kShift)) < 2^(16+kShift), which holds for
// all x < 2^16 with these constants.
template <int F>
struct Reciprocal;
template <>
struct Reciprocal<3> {
    static constexpr std::uint32_t kMultiplier = 0xAAAB;
    static constexpr int kShift = 1;
};
template <>
struct Reciprocal<10> {
    static constexpr std::uint32_t kMultiplier = 0xCCCD;
    static constexpr int kShift = 3;
};
template <>
struct Reciprocal<30> {
    static constexpr std::uint32_t kMultiplier = 0x8889;
    static constexpr int kShift = 4;
};

template <int F>
inline std::uint16_t quotient(std::uint16_t x) {
    const auto high = static_cast<std::uint16_t>((std::uint32_t{x} * Reciprocal<F>::kMultiplier) >> 16);
    return static_cast<std::uint16_t>(high >> Reciprocal<F>::kShift);
}

// For p < n: out[p] is i/F of the way from a[p] to b[p].
//
// Worked in unsigned 16-bit lanes so that the loop vectorises eight or
// sixteen posts at a time: |B-A| always fits 16 bits; with |B-A| = F·t + u,
// floor(|B-A|·i/F) = t·i + floor(u·i/F), both parts from the exact quotient
// above; and every result lies between A and B, so wrapping arithmetic gives
// it exactly. The nearer neighbour is chosen once for the whole row.
template <int F>
inline void interpolateRow(const short* __restrict a, const short* __restrict b, int i, short* __restrict out, int n) {
    const NearerNeighbour nearer = nearerNeighbour(i, F);
    const bool takeA = nearer == NearerNeighbour::A;
    const bool takeB = nearer == NearerNeighbour::B;
    const auto steps = static_cast<std::uint16_t>(i);
    for (int p = 0; p < n; ++p) {
        const auto ua = static_cast<std::uint16_t>(a[p]);
        const auto ub = static_cast<std::uint16_t>(b[p]);
        const bool rising = b[p] > a[p];
        const auto span = static_cast<std::uint16_t>(rising ? ub - ua : ua - ub);
        const std::uint16_t whole = quotient<F>(span);
        const auto rest = static_cast<std::uint16_t>(span - F * whole);
        const auto part =
            static_cast<std::uint16_t>(whole * steps + quotient<F>(static_cast<std::uint16_t>(rest * steps)));
        const auto between = static_cast<short>(rising ? ua + part : ua - part);
        const short near = takeA ? a[p] : takeB ? b[p] : kVoidElevation;
        const bool anyVoid = (a[p] == kVoidElevation) | (b[p] == kVoidElevation);
        out[p] = anyVoid ? near : between;
    }
}

}  // namespace dted
