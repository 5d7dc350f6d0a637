/*
 * Gives the places of a grid's posts while calling the exact transformation for few of them. The
 * constructor transforms a coarse grid of knots and the centre of each block between them, then
 * marks the blocks whose centre lies within the tolerance of the mean of their corners. row() cuts
 * a run of posts at the block edges, interpolates in marked blocks and falls back to exactRow() in
 * the others.
 */
#include "make/post_places.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "dted/vector_clones.h"

namespace make {

namespace {

// Posts along each side of a block: small enough that a projection bends
// less than a thousandth of a pixel inside one at any level, large enough
// that five transformations serve a thousand posts.
constexpr int kBlockPosts = 32;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Blocks rounded up, plus one for the closing knot: 3601 posts give (3600 + 31) / 32 = 113 blocks
// and 114 knots. A single post gives no block, so row() needs at least two posts each way.
int knotCount(int posts) { return (posts - 1 + kBlockPosts - 1) / kBlockPosts + 1; }

}  // namespace

PostPlaces::PostPlaces(int lines, int points, ExactPlaces exact, double tolerance)
    : lines_(lines), points_(points), exact_(std::move(exact)) {
    knotsAcross_ = knotCount(lines_);
    knotsDown_ = knotCount(points_);
    blocksAcross_ = knotsAcross_ - 1;
    const int blocksDown = knotsDown_ - 1;
    // The knots, then each block's centre, in one call.
    const std::size_t knots = static_cast<std::size_t>(knotsAcross_) * knotsDown_;
    const std::size_t blocks = static_cast<std::size_t>(blocksAcross_) * blocksDown;
    std::vector<double> x, y;
    x.reserve(knots + blocks);
    y.reserve(knots + blocks);
    for (int j = 0; j < knotsDown_; ++j) {
        for (int i = 0; i < knotsAcross_; ++i) {
            x.push_back(knotLine(i));
            y.push_back(knotPoint(j));
        }
    }
    for (int j = 0; j < blocksDown; ++j) {
        for (int i = 0; i < blocksAcross_; ++i) {
            // The last block may be narrower, so its centre is taken between its real knots. With
            // 34 lines these are 32 and 33, the centre is 32.5, and the transformation must accept
            // fractions of a post.
            x.push_back((knotLine(i) + knotLine(i + 1)) / 2.0);
            y.push_back((knotPoint(j) + knotPoint(j + 1)) / 2.0);
        }
    }
    std::vector<int> ok(x.size(), 0);
    // x and y go in as post positions and come back overwritten with places.
    if (!x.empty()) exact_(static_cast<int>(x.size()), x.data(), y.data(), ok.data());
    knots_.resize(knots);
    for (std::size_t k = 0; k < knots; ++k) knots_[k] = {x[k], y[k], ok[k] != 0};
    interpolates_.assign(blocks, false);
    for (int j = 0; j < blocksDown; ++j) {
        for (int i = 0; i < blocksAcross_; ++i) {
            const std::size_t centre = knots + static_cast<std::size_t>(j) * blocksAcross_ + i;
            const Knot corners[] = {knot(i, j), knot(i + 1, j), knot(i, j + 1), knot(i + 1, j + 1)};
            // A block left unmarked is not lost: row() transforms its posts themselves, and those
            // that succeed still get a place.
            if (!ok[centre] || !std::all_of(std::begin(corners), std::end(corners), [](const Knot& k) { return k.ok; })) {
                continue;
            }
            // The middle of the four corners is the bilinear place of the centre.
            const double middleX = (corners[0].x + corners[1].x + corners[2].x + corners[3].x) / 4;
            const double middleY = (corners[0].y + corners[1].y + corners[2].y + corners[3].y) / 4;
            interpolates_[static_cast<std::size_t>(j) * blocksAcross_ + i] =
                std::abs(middleX - x[centre]) <= tolerance && std::abs(middleY - y[centre]) <= tolerance;
        }
    }
}

// The clamp puts the last knot on the last line: of 3601 lines, knot 113 is at 3600, not 3616.
int PostPlaces::knotLine(int i) const { return std::min(i * kBlockPosts, lines_ - 1); }
int PostPlaces::knotPoint(int j) const { return std::min(j * kBlockPosts, points_ - 1); }

void PostPlaces::exactRow(int point, int first, int count, double* x, double* y) const {
    std::vector<int> ok(static_cast<std::size_t>(count), 0);
    for (int k = 0; k < count; ++k) {
        x[k] = first + k;
        y[k] = point;
    }
    exact_(count, x, y, ok.data());
    for (int k = 0; k < count; ++k) {
        if (!ok[k]) x[k] = y[k] = kNaN;
    }
}

DTED_VECTOR_CLONES void PostPlaces::row(int point, int first, int count, double* x, double* y) const {
    // With 65 points the last one, 64, divides to 2, but the blocks are 0 and 1; the clamp puts it
    // at the far edge of block 1, where `down` is 1.
    const int j = std::min(point / kBlockPosts, knotsDown_ - 2);
    const double down = static_cast<double>(point - knotPoint(j)) / (knotPoint(j + 1) - knotPoint(j));
    for (int line = first; line < first + count;) {
        const int i = std::min(line / kBlockPosts, knotsAcross_ - 2);
        const int end = std::min(first + count, i + 1 == knotsAcross_ - 1 ? lines_ : knotLine(i + 1));
        double* xs = x + (line - first);
        double* ys = y + (line - first);
        if (!blockInterpolates(i, j)) {
            exactRow(point, line, end - line, xs, ys);
            line = end;
            continue;
        }
        const Knot &a = knot(i, j), &b = knot(i + 1, j), &c = knot(i, j + 1), &d = knot(i + 1, j + 1);
        // The block's edges at this point's latitude, then along them.
        const double westX = a.x + (c.x - a.x) * down, westY = a.y + (c.y - a.y) * down;
        const double eastX = b.x + (d.x - b.x) * down, eastY = b.y + (d.y - b.y) * down;
        const double width = knotLine(i + 1) - knotLine(i);
        for (int l = line; l < end; ++l) {
            // Worked out from the index and not summed up, so rounding does not build up and a
            // post's place does not depend on where the run began.
            const double across = (l - knotLine(i)) / width;
            x[l - first] = westX + (eastX - westX) * across;
            y[l - first] = westY + (eastY - westY) * across;
        }
        line = end;
    }
}

}  // namespace make
