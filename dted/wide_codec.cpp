/*
 * Encodes, decodes and sums big-endian 16-bit words with vector instructions, in a form picked by
 * asking the processor once. The Wide functions check that answer before any vector code runs;
 * encodeElevationsAs leaves the check to its caller. The vector loops take whole vectors and hand
 * what is left to the plain functions, so a length need not be a multiple of the vector's and the
 * data needs no alignment. Where the vector code is not compiled, the same functions lead straight
 * to the plain forms.
 */
#include "dted/wide_codec.h"

#include <algorithm>

#include "dted/byte_order.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The target attribute lets a single function use AVX2 while the rest of the build does not
// require it, so a run-time check has to come before the call.
#define DTED_AVX2_CODEC 1
// GCC keeps 64-byte vectors spilled to the stack at addresses it assumes
// aligned, which 64-bit Windows does not align them to.
#ifndef _WIN32
#define DTED_AVX512_CODEC 1
#endif
#endif

namespace dted {

#ifdef DTED_AVX2_CODEC
namespace {

constexpr std::size_t kWordsPerVector = 16;
constexpr std::size_t kBytesPerVector = 32;

// The shuffle that swaps the bytes of every 16-bit lane: big-endian words
// to the processor's order and back.
__attribute__((target("avx2"))) inline __m256i swappedBytes() {
    // The shuffle works inside each 128-bit half with indexes 0 to 15 of that half, which is why
    // the pattern appears twice.
    return _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11,
                            10, 13, 12, 15, 14);
}

// The four 64-bit lanes of a psadbw total added together.
__attribute__((target("avx2"))) std::uint32_t laneTotal(__m256i lanes) {
    // Upper half onto lower half, then upper lane onto lower lane; the 64-bit total is cut to 32
    // bits at the end.
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si64(_mm_add_epi64(half, _mm_unpackhi_epi64(half, half))));
}

// Sixteen posts at a time: the sign bit over the magnitude clamped to 15
// bits, bytes swapped into big-endian order; psadbw against zero sums the
// bytes written.
__attribute__((target("avx2"))) std::uint32_t encodeAvx2(const short* values, std::size_t n, unsigned char* out) {
    const __m256i signBit = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i largest = _mm256_set1_epi16(0x7FFF);
    const __m256i bigEndian = swappedBytes();
    const __m256i zero = _mm256_setzero_si256();
    __m256i sums = zero;
    std::size_t i = 0;
    for (; i + kWordsPerVector <= n; i += kWordsPerVector) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + i));
        // The arithmetic shift turns a negative lane into all ones and any other into zero, so the
        // mask leaves 0x8000 or nothing. A height of -5 becomes 0x8005, stored as the bytes 80 and
        // 05 hex, which add 133 to the sum.
        const __m256i sign = _mm256_and_si256(_mm256_srai_epi16(v, 15), signBit);
        // The absolute value of -32768 stays 0x8000, which an unsigned comparison sees as 32768
        // and lowers to 32767; a signed minimum would keep it as the smaller number.
        const __m256i magnitude = _mm256_min_epu16(_mm256_abs_epi16(v), largest);
        const __m256i bytes = _mm256_shuffle_epi8(_mm256_or_si256(sign, magnitude), bigEndian);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), bytes);
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(bytes, zero));
    }
    // The 0 to 15 posts left over go the plain way, and their byte sum joins the total.
    return laneTotal(sums) + encodeElevations(values + i, n - i, out + 2 * i);
}

#ifdef DTED_AVX512_CODEC
// encodeAvx2's lanes, thirty-two posts at a time.
__attribute__((target("avx512bw"))) std::uint32_t encodeAvx512(const short* values, std::size_t n,
                                                               unsigned char* out) {
    constexpr std::size_t kWords = 32;
    alignas(64) static const unsigned char kBigEndian[64] = {
        1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14,
        1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14};
    const __m512i signBit = _mm512_set1_epi16(static_cast<short>(0x8000));
    const __m512i largest = _mm512_set1_epi16(0x7FFF);
    const __m512i bigEndian = _mm512_load_si512(kBigEndian);
    const __m512i zero = _mm512_setzero_si512();
    __m512i sums = zero;
    std::size_t i = 0;
    for (; i + kWords <= n; i += kWords) {
        const __m512i v = _mm512_loadu_si512(values + i);
        const __m512i sign = _mm512_and_si512(_mm512_srai_epi16(v, 15), signBit);
        const __m512i magnitude = _mm512_min_epu16(_mm512_abs_epi16(v), largest);
        const __m512i bytes = _mm512_shuffle_epi8(_mm512_or_si512(sign, magnitude), bigEndian);
        _mm512_storeu_si512(out + 2 * i, bytes);
        sums = _mm512_add_epi64(sums, _mm512_sad_epu8(bytes, zero));
    }
    std::uint64_t lanes[8];
    _mm512_storeu_si512(lanes, sums);
    std::uint64_t total = 0;
    for (const std::uint64_t lane : lanes) total += lane;
    return static_cast<std::uint32_t>(total) + encodeElevations(values + i, n - i, out + 2 * i);
}
#endif

// Sixteen words decoded: bytes swapped into place, the magnitude given the
// word's sign, and the two's complement word kept where that reading would
// lie below the lowest land and is not the void.
__attribute__((target("avx2"))) inline __m256i decodeVector(const unsigned char* bytes) {
    const __m256i bigEndian = swappedBytes();
    const __m256i magnitudeBits = _mm256_set1_epi16(0x7FFF);
    const __m256i threshold = _mm256_set1_epi16(kTwosComplementThreshold);
    const __m256i voidPost = _mm256_set1_epi16(kVoidElevation);
    const __m256i word = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)), bigEndian);
    // Negates the magnitude where the word has its top bit set: 0x8005 gives -5. A zero word gives
    // zero.
    const __m256i signMagnitude = _mm256_sign_epi16(_mm256_and_si256(word, magnitudeBits), word);
    // 0xFFFB reads as -32763 in sign and magnitude but as -5 in two's complement. Where the first
    // reading is below the threshold the second replaces it, unless the first equals the void
    // value, which has to survive as it is.
    const __m256i misread = _mm256_andnot_si256(_mm256_cmpeq_epi16(signMagnitude, voidPost),
                                                _mm256_cmpgt_epi16(threshold, signMagnitude));
    return _mm256_blendv_epi8(signMagnitude, word, misread);
}

__attribute__((target("avx2"))) void decodeAvx2(const unsigned char* bytes, int n, short* out) {
    int i = 0;
    for (; i + static_cast<int>(kWordsPerVector) <= n; i += static_cast<int>(kWordsPerVector)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), decodeVector(bytes + 2 * i));
    }
    decodeElevations(bytes + 2 * i, n - i, out + i);
}

// Folds sixteen lanes into one by combining halves, then quarters and so on. The shifts bring
// zeros into the upper lanes, but these do not reach lane 0, the one read at the end.
__attribute__((target("avx2"))) int horizontal(__m256i lanes, __m128i (*combine)(__m128i, __m128i)) {
    __m128i v = combine(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1));
    v = combine(v, _mm_srli_si128(v, 8));
    v = combine(v, _mm_srli_si128(v, 4));
    v = combine(v, _mm_srli_si128(v, 2));
    // The extract returns the lane without its sign, so the cast is what makes 0xFFFB a -5 again.
    return static_cast<short>(_mm_extract_epi16(v, 0));
}

__attribute__((target("avx2"))) __m128i minimum16(__m128i a, __m128i b) { return _mm_min_epi16(a, b); }
__attribute__((target("avx2"))) __m128i maximum16(__m128i a, __m128i b) { return _mm_max_epi16(a, b); }

// Decoded words, then per lane: voids counted, heights summed in
// pairs into 32-bit lanes, and the minimum and maximum with each void
// standing in as a height that changes neither.
__attribute__((target("avx2"))) void heightsAvx2(const unsigned char* bytes, int n, LineHeights& heights) {
    const __m256i voidPost = _mm256_set1_epi16(kVoidElevation);
    const __m256i highest = _mm256_set1_epi16(32767);
    const __m256i lowest = _mm256_set1_epi16(-32768);
    const __m256i ones = _mm256_set1_epi16(1);
    __m256i sums = _mm256_setzero_si256();
    __m256i voids = _mm256_setzero_si256();
    __m256i low = highest;
    __m256i high = lowest;
    int i = 0;
    for (; i + static_cast<int>(kWordsPerVector) <= n; i += static_cast<int>(kWordsPerVector)) {
        const __m256i h = decodeVector(bytes + 2 * i);
        const __m256i isVoid = _mm256_cmpeq_epi16(h, voidPost);
        const __m256i kept = _mm256_andnot_si256(isVoid, h);
        // A match is -1 in its lane, so subtracting it counts one void. A lane gains at most one
        // per step, 225 for 3601 posts, well within 16 bits.
        voids = _mm256_sub_epi16(voids, isVoid);
        // Multiplying by one and adding neighbours widens pairs of 16-bit heights into 32-bit
        // lanes; voids were zeroed above and add nothing.
        sums = _mm256_add_epi32(sums, _mm256_madd_epi16(kept, ones));
        low = _mm256_min_epi16(low, _mm256_blendv_epi8(h, highest, isVoid));
        high = _mm256_max_epi16(high, _mm256_blendv_epi8(h, lowest, isVoid));
    }
    int sumLanes[8];
    int voidLanes[8];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sumLanes), sums);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(voidLanes), _mm256_madd_epi16(voids, ones));
    for (int k = 0; k < 8; ++k) {
        heights.sum += sumLanes[k];
        heights.voids += voidLanes[k];
    }
    // With fewer than sixteen posts, or voids throughout the vectors, low is still 32767 and high
    // -32768, so neither changes what heights holds. Results are merged in, so the totals start
    // from whatever the caller left there.
    heights.low = std::min(heights.low, horizontal(low, minimum16));
    heights.high = std::max(heights.high, horizontal(high, maximum16));
    short rest[kWordsPerVector];
    decodeElevations(bytes + 2 * i, n - i, rest);
    for (int k = 0; k < n - i; ++k) {
        if (rest[k] == kVoidElevation) {
            ++heights.voids;
            continue;
        }
        heights.sum += rest[k];
        heights.low = std::min(heights.low, static_cast<int>(rest[k]));
        heights.high = std::max(heights.high, static_cast<int>(rest[k]));
    }
}

__attribute__((target("avx2"))) std::uint32_t sumAvx2(const unsigned char* bytes, std::size_t length) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i sums = zero;
    std::size_t i = 0;
    // For 70 bytes this takes two steps of 32, and the last 6 go to sumOfBytes.
    for (; i + kBytesPerVector <= length; i += kBytesPerVector) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(v, zero));
    }
    return laneTotal(sums) + sumOfBytes(bytes + i, length - i);
}

}  // namespace

WideForm widestForm() {
    // Initialised once, even with several threads calling; the widest set is tested first because
    // a processor with AVX-512BW has AVX2 too.
    static const WideForm widest = [] {
#ifdef DTED_AVX512_CODEC
        if (__builtin_cpu_supports("avx512bw")) return WideForm::Avx512;
#endif
        return __builtin_cpu_supports("avx2") ? WideForm::Avx2 : WideForm::Plain;
    }();
    return widest;
}

// Avx512 counts as well, since such a processor also runs AVX2 code; decoding and summing have no
// wider form.
bool wideCodecAvailable() { return widestForm() != WideForm::Plain; }

std::uint32_t encodeElevationsAs(WideForm form, const short* values, std::size_t n, unsigned char* out) {
    switch (form) {
#ifdef DTED_AVX512_CODEC
        case WideForm::Avx512:
            return encodeAvx512(values, n, out);
#endif
        case WideForm::Plain:
            return encodeElevations(values, n, out);
        // Serves Avx2, and also Avx512 where that form is not compiled.
        default:
            return encodeAvx2(values, n, out);
    }
}

void decodeElevationsWide(const unsigned char* bytes, int n, short* out) {
    return wideCodecAvailable() ? decodeAvx2(bytes, n, out) : decodeElevations(bytes, n, out);
}

bool lineHeightsWide(const unsigned char* bytes, int n, LineHeights& heights) {
    if (!wideCodecAvailable()) return false;
    heightsAvx2(bytes, n, heights);
    return true;
}

std::uint32_t encodeElevationsWide(const short* values, std::size_t n, unsigned char* out) {
    return encodeElevationsAs(widestForm(), values, n, out);
}

std::uint32_t sumOfBytesWide(const unsigned char* bytes, std::size_t length) {
    return wideCodecAvailable() ? sumAvx2(bytes, length) : sumOfBytes(bytes, length);
}

#else

WideForm widestForm() { return WideForm::Plain; }

bool wideCodecAvailable() { return false; }

std::uint32_t encodeElevationsAs(WideForm, const short* values, std::size_t n, unsigned char* out) {
    return encodeElevations(values, n, out);
}

void decodeElevationsWide(const unsigned char* bytes, int n, short* out) { decodeElevations(bytes, n, out); }

// Always false, which sends the caller to its plain decoding and adding.
bool lineHeightsWide(const unsigned char*, int, LineHeights&) { return false; }

std::uint32_t encodeElevationsWide(const short* values, std::size_t n, unsigned char* out) {
    return encodeElevations(values, n, out);
}

std::uint32_t sumOfBytesWide(const unsigned char* bytes, std::size_t length) { return sumOfBytes(bytes, length); }

#endif

}  // namespace dted
