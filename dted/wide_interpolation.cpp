#include "wide_interpolation.h"

#include "interpolation.h"
#include "wide_codec.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DTED_AVX2_INTERPOLATION 1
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
        const __m256i span = _mm256_blendv_epi8(_mm256_sub_epi16(va, vb), _mm256_sub_epi16(vb, va), rising);
        const __m256i whole = quotient(span, multiplier, shift);
        const __m256i rest = _mm256_sub_epi16(span, _mm256_mullo_epi16(whole, factor));
        const __m256i anyVoid = _mm256_or_si256(_mm256_cmpeq_epi16(va, voidPost), _mm256_cmpeq_epi16(vb, voidPost));
        for (int i = 1; i < F; ++i) {
            const __m256i steps = _mm256_set1_epi16(static_cast<short>(i));
            const __m256i part = _mm256_add_epi16(_mm256_mullo_epi16(whole, steps),
                                                  quotient(_mm256_mullo_epi16(rest, steps), multiplier, shift));
            const __m256i between =
                _mm256_blendv_epi8(_mm256_sub_epi16(va, part), _mm256_add_epi16(va, part), rising);
            const NearerNeighbour nearer = nearerNeighbour(i, F);
            const __m256i near = nearer == NearerNeighbour::A ? va : nearer == NearerNeighbour::B ? vb : voidPost;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows[i - 1] + p), _mm256_blendv_epi8(between, near, anyVoid));
        }
    }
    for (int i = 1; i < F; ++i) interpolateRow<F>(a + p, b + p, i, rows[i - 1] + p, static_cast<int>(n - p));
}
#endif

}  // namespace

template <int F>
void interpolateRows(const short* a, const short* b, short* const* rows, std::size_t n) {
#ifdef DTED_AVX2_INTERPOLATION
    if (wideCodecAvailable()) return avx2Rows<F>(a, b, rows, n);
#endif
    plainRows<F>(a, b, rows, n);
}

template void interpolateRows<3>(const short*, const short*, short* const*, std::size_t);
template void interpolateRows<10>(const short*, const short*, short* const*, std::size_t);
template void interpolateRows<30>(const short*, const short*, short* const*, std::size_t);

}  // namespace dted
