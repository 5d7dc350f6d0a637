// Heights at a cell's posts from the source pixels around them. A post on a
// source pixel's centre takes its height as it is. Otherwise a post is void
// exactly where its nearest pixel is void (voids keep their footprint), and
// else the chosen method interpolates over the pixels that hold heights,
// their weights made whole again where some are void or outside the source.
#pragma once

#include <functional>
#include <limits>

namespace make {

// The nearest whole number to `v` (halves upward), for |v| below a million:
// cheaper than std::lround, which the processor cannot do inline here.
inline long nearestWhole(double v) {
    constexpr double kShift = 1 << 20;
    return static_cast<long>(v + (kShift + 0.5)) - static_cast<long>(kShift);
}

// A post this close to a pixel centre (in pixels) lies on it: rounding in the
// coordinates, not a different place.
constexpr double kOnCentre = 1e-3;

enum class Resampling { Nearest, Bilinear, Cubic, Average };

// Source pixels read for part of a cell: heights in metres, NaN where void,
// row after row as the source stores them. Pixel (x, y) of the source is
// heights[(y - y0) * width + (x - x0)].
struct SourceWindow {
    const float* heights = nullptr;
    int x0 = 0;
    int y0 = 0;
    int width = 0;
    int height = 0;

    // NaN outside the window, which is the source clipped to what was read.
    float at(int x, int y) const {
        if (x < x0 || y < y0 || x >= x0 + width || y >= y0 + height) return std::numeric_limits<float>::quiet_NaN();
        return heights[static_cast<long>(y - y0) * width + (x - x0)];
    }
};

// Half a post's spacing in source pixels, across and down the source: what
// Average takes in.
struct Footprint {
    double halfWidth = 0.5;
    double halfHeight = 0.5;
};

// The height at (x, y) in source pixels, the centre of pixel (i, j) being
// (i, j); NaN for void.
double sampleHeight(const SourceWindow& window, double x, double y, Resampling method, Footprint footprint);

// sampleHeight at the places (xs[k], ys[k]) of n posts, NaN where a place is
// NaN.
void sampleRow(const SourceWindow& window, const double* xs, const double* ys, int n, Resampling method,
               Footprint footprint, double* heights);

// How many pixels on each side of a position's own the method reads.
int kernelReach(Resampling method, Footprint footprint);

// Whether (x, y) lies on a pixel's centre, where every method takes that
// pixel's height as it is.
bool onPixelCentre(double x, double y);

// Average's weighted sums over the part of a post's footprint read so far.
struct AverageSums {
    double sum = 0;
    double total = 0;
    // The average, NaN where no pixel read holds a height.
    double height() const;
};

// Pixels [x0, x1) × [y0, y1) of a source.
struct PixelBox {
    long long x0, x1, y0, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    long long pixels() const { return (x1 - x0) * (y1 - y0); }
};

// The pixels Average weighs for the post at (x, y).
PixelBox footprintPixels(double x, double y, Footprint footprint);

// Adds Average's weights and weighted heights of the pixels of `window` in
// the post's footprint to `sums`, row after row. Windows that each hold
// whole rows of the footprint, or runs of one row, added in the footprint's
// order give the sums, to the bit, of one window holding it all: a footprint
// too large to read at once is read in bands.
void addToAverage(const SourceWindow& window, double x, double y, Footprint footprint, AverageSums& sums);

// Hands `read` the windows of at most `mostPixels` pixels that cover `box`
// in the order addToAverage needs: bands of whole rows, or runs of one row
// where a row alone is wider. False as soon as `read` is.
bool forEachBand(const PixelBox& box, long long mostPixels, const std::function<bool(const PixelBox&)>& read);

}  // namespace make
