// interpolateRow for every step between two lines at once, AVX-512 or AVX2
// where the processor has it: the span, its quotient and the voids of each pair of
// posts are worked out once for all F-1 rows instead of once per row.
// Gives exactly the rows interpolateRow gives.
#pragma once

#include <cstddef>

#include "dted/wide_codec.h"

namespace dted {

// For 1 <= i < F and p < n: rows[i-1][p] is interpolateRow<F>'s out[p] for
// step i. Defined for the factors of the level pairs, 3, 10 and 30.
template <int F>
void interpolateRows(const short* a, const short* b, short* const* rows, std::size_t n);

// interpolateRows through `form`, which must run here.
template <int F>
void interpolateRowsAs(WideForm form, const short* a, const short* b, short* const* rows, std::size_t n);

}  // namespace dted
