// Where a cell's posts lie in a source whose coordinates are not an affine
// image of the cell's (a projected source): exact at the corners of blocks
// of posts, bilinear inside a block whose centre the exact way confirms, and
// exact post by post inside one it does not. Working the way out for every
// post costs a coordinate transformation each; for a block, five.
#pragma once

#include <functional>
#include <vector>

namespace make {

// The exact pixel places (x, y) of `n` posts given by line and point in
// `x` and `y`, in place; ok[i] false where a post has none.
using ExactPlaces = std::function<void(int n, double* x, double* y, int* ok)>;

class PostPlaces {
public:
    // `tolerance`: how far, in pixels, interpolated places may lie from the
    // exact ones at a block's centre.
    PostPlaces(int lines, int points, ExactPlaces exact, double tolerance);

    // The places of posts `first` to `first + count - 1` of `point`; NaN
    // where a post has none.
    void row(int point, int first, int count, double* x, double* y) const;

private:
    struct Knot {
        double x, y;
        bool ok;
    };
    int knotLine(int i) const;
    int knotPoint(int j) const;
    const Knot& knot(int i, int j) const { return knots_[static_cast<std::size_t>(j) * knotsAcross_ + i]; }
    bool blockInterpolates(int i, int j) const { return interpolates_[static_cast<std::size_t>(j) * blocksAcross_ + i]; }
    void exactRow(int point, int first, int count, double* x, double* y) const;

    int lines_;
    int points_;
    ExactPlaces exact_;
    int knotsAcross_ = 0;
    int knotsDown_ = 0;
    int blocksAcross_ = 0;
    std::vector<Knot> knots_;
    std::vector<bool> interpolates_;
};

}  // namespace make
