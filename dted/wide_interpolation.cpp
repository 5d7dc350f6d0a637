/*
 * Fills all F-1 rows between two lines in one pass over the posts, with the vector width taken
 * from widestForm(). For a group of posts the difference, its whole part and remainder by F and
 * the void mask are computed once, then an inner loop over the steps writes one vector into each
 * row. Posts past the last whole vector go through interpolateRow, which also does all the work of
 * the plain form. Each row must have room for n posts.
 */
#include "dted/wide_interpolation.h"

#include "dted/interpolation.h"
#include "dted/wide_codec.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DTED_AVX2_INTERPOLATION 1
// As in wide_codec.cpp: no 64-byte vectors on 64-bit Windows.
#ifndef _WIN32
#define DTED_AVX512_INTERPOLATION 1
#endif
#endif

namespace dted {

namespace {

template <int F>
void plainRows(const short* a, const short* b, short* const* rows, std::size_t n) {
    for (int i = 1; i < F; ++i) interpolateRow<F>(a, b, i, rows[i - 1], static_cast<int>(n));
}

#ifdef DTED_AVX2_INTERPOLATION
// quotient<F> of sixteen lanes.
__attribute__((target("avx2"))) inline __m256i quotient(__m256i x, __m256i multiplier, __m128i shift) {
    // The high half of the product is x * multiplier / 65536, and the shift finishes the division;
    // AVX2 has no integer divide instruction.
    return _mm256_srl_epi16(_mm256_mulhi_epu16(x, multiplier), shift);
}

// interpolateRow's arithmetic sixteen posts at a time, in the same unsigned
// 16-bit lanes, so the results agree to the bit; posts past the last whole
// vector go the plain way.
template <int F>
__attribute__((target("avx2"))) void avx2Rows(const short* a, const short* b, short* const* rows, std::size_t n) {
    constexpr std::size_t kWords = 16;
    const __m256i multiplier = _mm256_set1_epi16(static_cast<short>(Reciprocal<F>::kMultiplier));
    const __m128i shift = _mm_cvtsi32_si128(Reciprocal<F>::kShift);
    const __m256i factor = _mm256_set1_epi16(F);
    const __m256i voidPost = _mm256_set1_epi16(kVoidElevation);
    std::size_t p = 0;
    for (; p + kWords <= n; p += kWords) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + p));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + p));
        const __m256i rising = _mm256_cmpgt_epi16(vb, va);
        // The smaller height is taken from the larger, so the difference is right as an unsigned
        // 16-bit number even beyond 32767: 30000 and -30000 give 60000.
        const __m256i span = _mm256_blendv_epi8(_mm256_sub_epi16(va, vb), _mm256_sub_epi16(vb, va), rising);
        const __m256i whole = quotient(span, multiplier, shift);
        // Splitting the span keeps the products within 16 bits. With F 30, a span of 3000 times
        // step 29 would be 87000, but whole is 100, giving 2900, and rest times a step is at most
        // 29 * 29 = 841.
        const __m256i rest = _mm256_sub_epi16(span, _mm256_mullo_epi16(whole, factor));
        const __m256i anyVoid = _mm256_or_si256(_mm256_cmpeq_epi16(va, voidPost), _mm256_cmpeq_epi16(vb, voidPost));
        for (int i = 1; i < F; ++i) {
            const __m256i steps = _mm256_set1_epi16(static_cast<short>(i));
            // With F 10, a 100 and b 135, span is 35, whole 3 and rest 5. Step 4 gives 3 * 4 + 20
            // / 10 = 14, so 114; with a and b exchanged it gives 135 - 14 = 121.
            const __m256i part = _mm256_add_epi16(_mm256_mullo_epi16(whole, steps),
                                                  quotient(_mm256_mullo_epi16(rest, steps), multiplier, shift));
            const __m256i between =
                _mm256_blendv_epi8(_mm256_sub_epi16(va, part), _mm256_add_epi16(va, part), rising);
            // The answer depends on the step and F alone, so one choice serves the whole vector.
            // If the chosen neighbour is itself void, its value carries the void into the row;
            // with neither nearer, the post becomes void.
            const NearerNeighbour nearer = nearerNeighbour(i, F);
            const __m256i near = nearer == NearerNeighbour::A ? va : nearer == NearerNeighbour::B ? vb : voidPost;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows[i - 1] + p), _mm256_blendv_epi8(between, near, anyVoid));
        }
    }
    for (int i = 1; i < F; ++i) interpolateRow<F>(a + p, b + p, i, rows[i - 1] + p, static_cast<int>(n - p));
}
#endif

#ifdef DTED_AVX512_INTERPOLATION
// quotient<F> of thirty-two lanes.
__attribute__((target("avx512bw"))) inline __m512i quotient(__m512i x, __m512i multiplier, __m128i shift) {
    return _mm512_srl_epi16(_mm512_mulhi_epu16(x, multiplier), shift);
}

// avx2Rows thirty-two posts at a time, its blends done with masks.
template <int F>
__attribute__((target("avx512bw"))) void avx512Rows(const short* a, const short* b, short* const* rows,
                                                    std::size_t n) {
    constexpr std::size_t kWords = 32;
    const __m512i multiplier = _mm512_set1_epi16(static_cast<short>(Reciprocal<F>::kMultiplier));
    const __m128i shift = _mm_cvtsi32_si128(Reciprocal<F>::kShift);
    const __m512i factor = _mm512_set1_epi16(F);
    const __m512i voidPost = _mm512_set1_epi16(kVoidElevation);
    std::size_t p = 0;
    for (; p + kWords <= n; p += kWords) {
        const __m512i va = _mm512_loadu_si512(a + p);
        const __m512i vb = _mm512_loadu_si512(b + p);
        // Comparisons yield one bit per post here, not a lane of ones; the masked operations below
        // use vb - va and va + part where the bit is set, and the opposite direction elsewhere.
        const __mmask32 rising = _mm512_cmpgt_epi16_mask(vb, va);
        const __m512i span = _mm512_mask_sub_epi16(_mm512_sub_epi16(va, vb), rising, vb, va);
        const __m512i whole = quotient(span, multiplier, shift);
        const __m512i rest = _mm512_sub_epi16(span, _mm512_mullo_epi16(whole, factor));
        const __mmask32 anyVoid = _mm512_cmpeq_epi16_mask(va, voidPost) | _mm512_cmpeq_epi16_mask(vb, voidPost);
        for (int i = 1; i < F; ++i) {
            const __m512i steps = _mm512_set1_epi16(static_cast<short>(i));
            const __m512i part =
                _mm512_add_epi16(_mm512_mullo_epi16(whole, steps), quotient(_mm512_mullo_epi16(rest, steps), multiplier, shift));
            const __m512i between = _mm512_mask_add_epi16(_mm512_sub_epi16(va, part), rising, va, part);
            const NearerNeighbour nearer = nearerNeighbour(i, F);
            const __m512i near = nearer == NearerNeighbour::A ? va : nearer == NearerNeighbour::B ? vb : voidPost;
            _mm512_storeu_si512(rows[i - 1] + p, _mm512_mask_mov_epi16(between, anyVoid, near));
        }
    }
    for (int i = 1; i < F; ++i) interpolateRow<F>(a + p, b + p, i, rows[i - 1] + p, static_cast<int>(n - p));
}
#endif

}  // namespace

template <int F>
void interpolateRowsAs(WideForm form, const short* a, const short* b, short* const* rows, std::size_t n) {
    // A form that is not compiled in falls to the plain rows. widestForm() does not return Avx512
    // in such a build, as wide_codec.cpp leaves it out under the same conditions.
    switch (form) {
#ifdef DTED_AVX512_INTERPOLATION
        case WideForm::Avx512:
            return avx512Rows<F>(a, b, rows, n);
#endif
#ifdef DTED_AVX2_INTERPOLATION
        case WideForm::Avx2:
            return avx2Rows<F>(a, b, rows, n);
#endif
        default:
            return plainRows<F>(a, b, rows, n);
    }
}

template <int F>
void interpolateRows(const short* a, const short* b, short* const* rows, std::size_t n) {
    interpolateRowsAs<F>(widestForm(), a, b, rows, n);
}

// The templates are defined in this source file, so other files can link to these factors only; a
// new factor needs a line in both groups.
template void interpolateRows<3>(const short*, const short*, short* const*, std::size_t);
template void interpolateRows<10>(const short*, const short*, short* const*, std::size_t);
template void interpolateRows<30>(const short*, const short*, short* const*, std::size_t);
template void interpolateRowsAs<3>(WideForm, const short*, const short*, short* const*, std::size_t);
template void interpolateRowsAs<10>(WideForm, const short*, const short*, short* const*, std::size_t);
template void interpolateRowsAs<30>(WideForm, const short*, const short*, short* const*, std::size_t);

}  // namespace dted
