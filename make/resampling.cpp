#include "make/resampling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define HARLUNE_AVX2_BILINEAR 1
#endif

namespace make {

namespace {

constexpr double kVoid = std::numeric_limits<double>::quiet_NaN();
// Pixels weighted less than this do not take part, so a post on a pixel
// column does not see past it.
constexpr double kNoWeight = 1e-9;
// Keys' cubic convolution with a = -0.5 (Catmull-Rom), as GDAL's cubic.
constexpr double kCubicA = -0.5;

// The pixel whose area holds position v along one axis of the window. A
// position on the outer edge of the last pixel's area (half a pixel past its
// centre) belongs to that pixel: rounding halves upward alone would give the
// south and east edges of a source to the pixel beyond it, and leave posts
// there void that the north and west edges fill.
long pixelHolding(double v, int first, int count) {
    const long i = nearestWhole(v);
    if (i == first + count && v - (i - 1) <= 0.5 + kOnCentre) return i - 1;
    if (i == first - 1 && first - v <= 0.5 + kOnCentre) return first;
    return i;
}

double nearest(const SourceWindow& window, double x, double y) {
    return window.at(static_cast<int>(pixelHolding(x, window.x0, window.width)),
                     static_cast<int>(pixelHolding(y, window.y0, window.height)));
}

double cubicWeight(double t) {
    t = std::abs(t);
    if (t <= 1) return ((kCubicA + 2) * t - (kCubicA + 3)) * t * t + 1;
    if (t < 2) return ((kCubicA * t - 5 * kCubicA) * t + 8 * kCubicA) * t - 4 * kCubicA;
    return 0;
}

// The weighted mean of the pixels from `first` (column, row) on, `taps` each
// way, over those that hold a height: void pixels and pixels outside the
// source give their weight to the others, so a height beside a void or an
// edge is made of real heights only (for weights that are never negative,
// within their range). `touchedVoid` tells whether any weighted pixel was
// void; NaN when none holds a height.
template <class Weight>
double convolve(const SourceWindow& window, double x, double y, int firstX, int firstY, int taps, Weight weight,
                bool& touchedVoid) {
    double sum = 0;
    double total = 0;
    touchedVoid = false;
    for (int j = firstY; j < firstY + taps; ++j) {
        const double wy = weight(y - j);
        if (wy < kNoWeight && wy > -kNoWeight) continue;
        for (int i = firstX; i < firstX + taps; ++i) {
            const double w = weight(x - i) * wy;
            if (w < kNoWeight && w > -kNoWeight) continue;
            const double h = window.at(i, j);
            if (std::isnan(h)) {
                touchedVoid = true;
                continue;
            }
            sum += w * h;
            total += w;
        }
    }
    return total > kNoWeight ? sum / total : kVoid;
}

double bilinear(const SourceWindow& window, double x, double y) {
    const auto tent = [](double t) { return std::max(0.0, 1 - std::abs(t)); };
    bool touchedVoid = false;
    return convolve(window, x, y, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), 2, tent,
                    touchedVoid);
}

// Cubic's negative lobes would make new extremes from what is left beside a
// void, so there bilinear's mean of the real heights serves instead.
double cubic(const SourceWindow& window, double x, double y) {
    bool touchedVoid = false;
    const double height = convolve(window, x, y, static_cast<int>(std::floor(x)) - 1,
                                   static_cast<int>(std::floor(y)) - 1, 4, cubicWeight, touchedVoid);
    return touchedVoid ? bilinear(window, x, y) : height;
}

// How much of pixel i's [i - 1/2, i + 1/2] lies within [low, high].
double overlap(int i, double low, double high) { return std::max(0.0, std::min(i + 0.5, high) - std::max(i - 0.5, low)); }

double average(const SourceWindow& window, double x, double y, Footprint f) {
    if (f.halfWidth <= 0.5 && f.halfHeight <= 0.5) return bilinear(window, x, y);
    AverageSums sums;
    addToAverage(window, x, y, f, sums);
    return sums.height();
}

// Nearly every post of a projected source lies strictly among four pixels of
// the window, none of them on a centre, none void: those take bilinear's
// sums, in convolve's order, without its tests per pixel. Every post reads
// four pixels of the window (its place clamped into it) without a branch;
// those not among four are left NaN for sampleHeight. The window is at least
// 2 × 2 pixels.
void bilinearAmongFour(const SourceWindow& window, const double* xs, const double* ys, int n, double* heights) {
    const double x0 = window.x0, y0 = window.y0;
    const double lastLeft = window.width - 2, lastTop = window.height - 2;
    const int width = window.width;
    for (int k = 0; k < n; ++k) {
        const double x = xs[k], y = ys[k];
        const double left = std::floor(x), top = std::floor(y);
        const double dx = x - left, dy = y - top;
        // NaN, as well as anything outside, becomes a place inside.
        const double column = std::min(lastLeft, std::max(0.0, left - x0));
        const double row = std::min(lastTop, std::max(0.0, top - y0));
        const bool among = (dx > kOnCentre) & (dx < 1 - kOnCentre) & (dy > kOnCentre) & (dy < 1 - kOnCentre) &
                           (column == left - x0) & (row == top - y0);
        const float* p = window.heights + static_cast<int>(row) * width + static_cast<int>(column);
        const double h00 = p[0], h10 = p[1], h01 = p[width], h11 = p[width + 1];
        const double wx0 = 1 - dx, wx1 = 1 - std::abs(x - (left + 1));
        const double wy0 = 1 - dy, wy1 = 1 - std::abs(y - (top + 1));
        const double w00 = wx0 * wy0, w10 = wx1 * wy0, w01 = wx0 * wy1, w11 = wx1 * wy1;
        double sum = w00 * h00;
        double total = w00;
        sum += w10 * h10;
        total += w10;
        sum += w01 * h01;
        total += w01;
        sum += w11 * h11;
        total += w11;
        const double height = sum / total;
        heights[k] = among ? height : kVoid;
    }
}

#ifdef HARLUNE_AVX2_BILINEAR
// The pixels at four offsets into the window. Four loads, not a gather:
// AVX2's gather takes longer on the processors measured.
__attribute__((target("avx2"))) inline __m256d pixels(const SourceWindow& window, __m128i at) {
    alignas(16) int offsets[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(offsets), at);
    const float* h = window.heights;
    return _mm256_cvtps_pd(_mm_set_ps(h[offsets[3]], h[offsets[2]], h[offsets[1]], h[offsets[0]]));
}

// bilinearAmongFour four posts at a time, the same operations in the same
// order on each lane, so the heights agree to the bit; the posts past the
// last four go the plain way.
__attribute__((target("avx2"))) void bilinearAmongFourAvx2(const SourceWindow& window, const double* xs,
                                                          const double* ys, int n, double* heights) {
    const __m256d x0 = _mm256_set1_pd(window.x0), y0 = _mm256_set1_pd(window.y0);
    const __m256d lastLeft = _mm256_set1_pd(window.width - 2), lastTop = _mm256_set1_pd(window.height - 2);
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1), sign = _mm256_set1_pd(-0.0);
    const __m256d near = _mm256_set1_pd(kOnCentre), far = _mm256_set1_pd(1 - kOnCentre);
    const __m256d voids = _mm256_set1_pd(kVoid);
    const __m128i width = _mm_set1_epi32(window.width), right = _mm_set1_epi32(1);
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m256d x = _mm256_loadu_pd(xs + k), y = _mm256_loadu_pd(ys + k);
        const __m256d left = _mm256_floor_pd(x), top = _mm256_floor_pd(y);
        const __m256d dx = _mm256_sub_pd(x, left), dy = _mm256_sub_pd(y, top);
        const __m256d fromLeft = _mm256_sub_pd(left, x0), fromTop = _mm256_sub_pd(top, y0);
        // max(v, 0) and min(v, last) give the second operand for NaN, as
        // std::max(0.0, v) and std::min(last, v) do.
        const __m256d column = _mm256_min_pd(_mm256_max_pd(fromLeft, zero), lastLeft);
        const __m256d row = _mm256_min_pd(_mm256_max_pd(fromTop, zero), lastTop);
        __m256d among = _mm256_and_pd(_mm256_cmp_pd(dx, near, _CMP_GT_OQ), _mm256_cmp_pd(dx, far, _CMP_LT_OQ));
        among = _mm256_and_pd(among, _mm256_and_pd(_mm256_cmp_pd(dy, near, _CMP_GT_OQ), _mm256_cmp_pd(dy, far, _CMP_LT_OQ)));
        among = _mm256_and_pd(among, _mm256_and_pd(_mm256_cmp_pd(column, fromLeft, _CMP_EQ_OQ),
                                                   _mm256_cmp_pd(row, fromTop, _CMP_EQ_OQ)));
        const __m128i first = _mm_add_epi32(_mm_mullo_epi32(_mm256_cvttpd_epi32(row), width), _mm256_cvttpd_epi32(column));
        const __m128i below = _mm_add_epi32(first, width);
        const __m256d h00 = pixels(window, first), h10 = pixels(window, _mm_add_epi32(first, right));
        const __m256d h01 = pixels(window, below), h11 = pixels(window, _mm_add_epi32(below, right));
        const __m256d wx0 = _mm256_sub_pd(one, dx);
        const __m256d wx1 = _mm256_sub_pd(one, _mm256_andnot_pd(sign, _mm256_sub_pd(x, _mm256_add_pd(left, one))));
        const __m256d wy0 = _mm256_sub_pd(one, dy);
        const __m256d wy1 = _mm256_sub_pd(one, _mm256_andnot_pd(sign, _mm256_sub_pd(y, _mm256_add_pd(top, one))));
        const __m256d w00 = _mm256_mul_pd(wx0, wy0), w10 = _mm256_mul_pd(wx1, wy0);
        const __m256d w01 = _mm256_mul_pd(wx0, wy1), w11 = _mm256_mul_pd(wx1, wy1);
        __m256d sum = _mm256_mul_pd(w00, h00);
        __m256d total = w00;
        sum = _mm256_add_pd(sum, _mm256_mul_pd(w10, h10));
        total = _mm256_add_pd(total, w10);
        sum = _mm256_add_pd(sum, _mm256_mul_pd(w01, h01));
        total = _mm256_add_pd(total, w01);
        sum = _mm256_add_pd(sum, _mm256_mul_pd(w11, h11));
        total = _mm256_add_pd(total, w11);
        _mm256_storeu_pd(heights + k, _mm256_blendv_pd(voids, _mm256_div_pd(sum, total), among));
    }
    bilinearAmongFour(window, xs + k, ys + k, n - k, heights + k);
}

#endif

using RowKernel = void (*)(const SourceWindow&, const double*, const double*, int, double*);

RowKernel bilinearKernel() {
#ifdef HARLUNE_AVX2_BILINEAR
    if (__builtin_cpu_supports("avx2")) return bilinearAmongFourAvx2;
#endif
    return bilinearAmongFour;
}

}  // namespace

void sampleRow(const SourceWindow& window, const double* xs, const double* ys, int n, Resampling method,
               Footprint footprint, double* heights) {
    if (method == Resampling::Bilinear && window.width >= 2 && window.height >= 2) {
        static const RowKernel kernel = bilinearKernel();
        kernel(window, xs, ys, n, heights);
    } else {
        std::fill(heights, heights + n, kVoid);
    }
    for (int k = 0; k < n; ++k) {
        if (std::isnan(heights[k]) && !std::isnan(xs[k]) && !std::isnan(ys[k])) {
            heights[k] = sampleHeight(window, xs[k], ys[k], method, footprint);
        }
    }
}

double sampleHeight(const SourceWindow& window, double x, double y, Resampling method, Footprint footprint) {
    if (onPixelCentre(x, y)) return window.at(static_cast<int>(nearestWhole(x)), static_cast<int>(nearestWhole(y)));
    // Voids keep their footprint: a post is void where its nearest pixel is,
    // and takes a height wherever that pixel holds one.
    const double nearestHeight = nearest(window, x, y);
    if (std::isnan(nearestHeight)) return kVoid;
    double height = kVoid;
    switch (method) {
        case Resampling::Nearest:
            return nearestHeight;
        case Resampling::Bilinear:
            height = bilinear(window, x, y);
            break;
        case Resampling::Cubic:
            height = cubic(window, x, y);
            break;
        case Resampling::Average:
            height = average(window, x, y, footprint);
            break;
    }
    return std::isnan(height) ? nearestHeight : height;
}

bool onPixelCentre(double x, double y) {
    return std::abs(x - nearestWhole(x)) < kOnCentre && std::abs(y - nearestWhole(y)) < kOnCentre;
}

double AverageSums::height() const { return total > 0 ? sum / total : kVoid; }

PixelBox footprintPixels(double x, double y, Footprint f) {
    return {static_cast<long long>(std::floor(x - f.halfWidth + 0.5)),
            static_cast<long long>(std::ceil(x + f.halfWidth - 0.5)) + 1,
            static_cast<long long>(std::floor(y - f.halfHeight + 0.5)),
            static_cast<long long>(std::ceil(y + f.halfHeight - 0.5)) + 1};
}

// Every pixel the post's footprint covers, weighted by the area covered;
// those outside the window are left to the windows that hold them.
void addToAverage(const SourceWindow& window, double x, double y, Footprint f, AverageSums& sums) {
    const double left = x - f.halfWidth, right = x + f.halfWidth;
    const double top = y - f.halfHeight, bottom = y + f.halfHeight;
    const PixelBox reach = footprintPixels(x, y, f);
    const long long firstRow = std::max<long long>(reach.y0, window.y0);
    const long long endRow = std::min<long long>(reach.y1, window.y0 + static_cast<long long>(window.height));
    const long long firstColumn = std::max<long long>(reach.x0, window.x0);
    const long long endColumn = std::min<long long>(reach.x1, window.x0 + static_cast<long long>(window.width));
    for (long long j = firstRow; j < endRow; ++j) {
        const double wy = overlap(static_cast<int>(j), top, bottom);
        for (long long i = firstColumn; i < endColumn; ++i) {
            const double w = overlap(static_cast<int>(i), left, right) * wy;
            if (w < kNoWeight) continue;
            const double h = window.at(static_cast<int>(i), static_cast<int>(j));
            if (std::isnan(h)) continue;
            sums.sum += w * h;
            sums.total += w;
        }
    }
}

bool forEachBand(const PixelBox& box, long long mostPixels, const std::function<bool(const PixelBox&)>& read) {
    if (box.empty()) return true;
    const long long columns = box.x1 - box.x0;
    const long long columnsPerRun = std::min(columns, mostPixels);
    const long long rowsPerBand = std::max(1LL, mostPixels / columns);
    for (long long row = box.y0; row < box.y1; row += rowsPerBand) {
        for (long long column = box.x0; column < box.x1; column += columnsPerRun) {
            if (!read({column, std::min(box.x1, column + columnsPerRun), row, std::min(box.y1, row + rowsPerBand)}))
                return false;
        }
    }
    return true;
}

int kernelReach(Resampling method, Footprint footprint) {
    switch (method) {
        case Resampling::Cubic:
            return 2;
        case Resampling::Average:
            return static_cast<int>(std::ceil(std::max({footprint.halfWidth, footprint.halfHeight, 1.0}))) + 1;
        default:
            return 1;
    }
}

}  // namespace make
