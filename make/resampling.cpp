#include "resampling.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace make {

namespace {

constexpr double kVoid = std::numeric_limits<double>::quiet_NaN();
// Pixels weighted less than this do not take part, so a post on a pixel
// column does not see past it.
constexpr double kNoWeight = 1e-9;
// Keys' cubic convolution with a = -0.5 (Catmull-Rom), as GDAL's cubic.
constexpr double kCubicA = -0.5;

double nearest(const SourceWindow& window, double x, double y) {
    return window.at(static_cast<int>(nearestWhole(x)), static_cast<int>(nearestWhole(y)));
}

double cubicWeight(double t) {
    t = std::abs(t);
    if (t <= 1) return ((kCubicA + 2) * t - (kCubicA + 3)) * t * t + 1;
    if (t < 2) return ((kCubicA * t - 5 * kCubicA) * t + 8 * kCubicA) * t - 4 * kCubicA;
    return 0;
}

// Sum of weight(dx) × weight(dy) × height over the pixels from `first`
// (column, row) on, `taps` each way; NaN when a weighted pixel is void.
template <class Weight>
double convolve(const SourceWindow& window, double x, double y, int firstX, int firstY, int taps, Weight weight) {
    double sum = 0;
    double total = 0;
    for (int j = firstY; j < firstY + taps; ++j) {
        const double wy = weight(y - j);
        if (wy < kNoWeight && wy > -kNoWeight) continue;
        for (int i = firstX; i < firstX + taps; ++i) {
            const double w = weight(x - i) * wy;
            if (w < kNoWeight && w > -kNoWeight) continue;
            const double h = window.at(i, j);
            if (std::isnan(h)) return kVoid;
            sum += w * h;
            total += w;
        }
    }
    return sum / total;
}

double bilinear(const SourceWindow& window, double x, double y) {
    const auto tent = [](double t) { return std::max(0.0, 1 - std::abs(t)); };
    return convolve(window, x, y, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), 2, tent);
}

double cubic(const SourceWindow& window, double x, double y) {
    return convolve(window, x, y, static_cast<int>(std::floor(x)) - 1, static_cast<int>(std::floor(y)) - 1, 4,
                    cubicWeight);
}

// How much of pixel i's [i - 1/2, i + 1/2] lies within [low, high].
double overlap(int i, double low, double high) { return std::max(0.0, std::min(i + 0.5, high) - std::max(i - 0.5, low)); }

// Every pixel the post's footprint covers, weighted by the area covered.
double average(const SourceWindow& window, double x, double y, Footprint f) {
    if (f.halfWidth <= 0.5 && f.halfHeight <= 0.5) return bilinear(window, x, y);
    const double left = x - f.halfWidth, right = x + f.halfWidth;
    const double top = y - f.halfHeight, bottom = y + f.halfHeight;
    double sum = 0;
    double total = 0;
    for (int j = static_cast<int>(std::floor(top + 0.5)); j <= static_cast<int>(std::ceil(bottom - 0.5)); ++j) {
        const double wy = overlap(j, top, bottom);
        for (int i = static_cast<int>(std::floor(left + 0.5)); i <= static_cast<int>(std::ceil(right - 0.5)); ++i) {
            const double w = overlap(i, left, right) * wy;
            if (w < kNoWeight) continue;
            const double h = window.at(i, j);
            if (std::isnan(h)) return kVoid;
            sum += w * h;
            total += w;
        }
    }
    return total > 0 ? sum / total : kVoid;
}

}  // namespace

double sampleHeight(const SourceWindow& window, double x, double y, Resampling method, Footprint footprint) {
    const long column = nearestWhole(x);
    const long row = nearestWhole(y);
    if (std::abs(x - column) < kOnCentre && std::abs(y - row) < kOnCentre) {
        return window.at(static_cast<int>(column), static_cast<int>(row));
    }
    double height = kVoid;
    switch (method) {
        case Resampling::Nearest:
            return nearest(window, x, y);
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
    return std::isnan(height) ? nearest(window, x, y) : height;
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
