// The parts of harlune-make that need no GDAL: which cells, where their posts
// lie and where they go, the resampling rule at voids, the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "dted/made_cell.h"
#include "make/cell_grid.h"
#include "make/make_command_line.h"
#include "make/post_places.h"
#include "make/resampling.h"
#include "make/source_groups.h"

namespace {

using make::CellId;

// Intervals are in tenths of an arc second, and a degree has 36000 of them, so the lines number
// 36000 / interval + 1: 10 gives 3601, 90 gives 401 and 1800 gives 21. South of the equator the
// zone follows the northern edge: the cell at -50 ends at -49 and keeps the spacing of 10, while
// the one at -51 ends at -50 and gets 20.
TEST(CellGrid, EachZoneHasItsOwnLongitudeSpacing) {
    const struct {
        int level, south, lines, lonTenths, latTenths;
    } cases[] = {
        {2, 45, 3601, 10, 10}, {2, 50, 1801, 20, 10}, {2, -50, 3601, 10, 10},  // south: the equator-side edge
        {2, -51, 1801, 20, 10}, {1, 70, 401, 90, 30},  {1, 79, 301, 120, 30}, {0, 89, 21, 1800, 300},
        {0, -90, 21, 1800, 300}, {1, 0, 1201, 30, 30}, {1, -1, 1201, 30, 30},
    };
    for (const auto& c : cases) {
        const make::CellGrid grid = make::cellGrid(c.level, {c.south, 10});
        EXPECT_EQ(grid.lines, c.lines) << c.level << " " << c.south;
        EXPECT_EQ(grid.lonIntervalTenths, c.lonTenths) << c.level << " " << c.south;
        EXPECT_EQ(grid.latIntervalTenths, c.latTenths) << c.level << " " << c.south;
        // Lines and points count from 0 and the posts on both edges belong to the cell, so the
        // last ones lie a full degree from the first: at 11 east, and at the northern edge.
        EXPECT_DOUBLE_EQ(grid.longitudeOf(grid.lines - 1), 11.0);
        EXPECT_DOUBLE_EQ(grid.latitudeOf(grid.points - 1), c.south + 1.0);
    }
}

// A cell is named after its south-west corner, so the cell just below the equator is s01 and the
// one at zero is n00 and e000. Longitude takes three digits, latitude two, and the level ends the
// extension.
TEST(CellGrid, PathsAreLongitudeFolderThenLatitudeFile) {
    EXPECT_EQ(make::cellPath({45, 10}, 2), "e010/n45.dt2");
    EXPECT_EQ(make::cellPath({-1, -122}, 1), "w122/s01.dt1");
    EXPECT_EQ(make::cellPath({0, 0}, 0), "e000/n00.dt0");
    EXPECT_EQ(make::cellPath({-90, -180}, 0), "w180/s90.dt0");
}

TEST(CellGrid, CellsMeetingABoxLeaveOutThoseTouchedOnlyAtAnEdge) {
    // Boxes are given as west, south, east, north, but cells as south, west. The expected lists
    // run by west edge and then by south edge, and the comparison checks that order too. An
    // overshoot of 1e-10 degrees counts as rounding and adds no cell, and a box without width
    // meets none.
    const struct {
        make::Bounds box;
        std::vector<CellId> cells;
    } cases[] = {
        {{10, 45, 11, 46}, {{45, 10}}},  // an SRTM tile's pixel centres: edges shared, one cell
        {{10, 45, 11.0000000001, 46}, {{45, 10}}},
        {{9.5, 45, 10.5, 45.5}, {{45, 9}, {45, 10}}},
        {{-0.5, -0.5, 0.5, 0.5}, {{-1, -1}, {0, -1}, {-1, 0}, {0, 0}}},
        {{179.5, 89.5, 181, 91}, {{89, -180}, {89, 179}}},  // clipped at the pole, round past 180°
        {{190, 45, 192, 46}, {{45, -170}, {45, -169}}},     // longitudes past 180° lie west of Greenwich
        {{-190, 45, -188, 46}, {{45, 170}, {45, 171}}},
        {{-181, 0, -179, 1}, {{0, -180}, {0, 179}}},
        {{359.5, 0, 360.5, 1}, {{0, -1}, {0, 0}}},
        {{10, 45, 10, 46}, {}},
        // Footprints of hostile geotransforms, far past what an int holds.
        {{10, 89.5, 11, 1e300}, {{89, 10}}},
        {{10, -1e300, 11, -89.5}, {{-90, 10}}},
        {{10, 1e300, 11, 2e300}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(make::cellsMeeting(c.box), c.cells) << c.box.west << " " << c.box.south;
    }
}

// An east limit below the west one is taken a full turn further on: 170 to 10 becomes 170 to 370,
// which is 200 cells in one row of latitude. The values with a minus sign also show that numbers
// after --bounds are not mistaken for options.
TEST(MakeCommandLine, BoundsWithWestAboveEastCrossTheAntimeridian) {
    const struct {
        std::vector<const char*> bounds;  // W S E N
        std::vector<CellId> cells;
    } cases[] = {
        {{"179", "-1", "-179", "1"}, {{-1, -180}, {0, -180}, {-1, 179}, {0, 179}}},
        {{"179", "0", "-180", "1"}, {{0, 179}}},
        {{"180", "0", "-179", "1"}, {{0, -180}}},
        {{"170", "0", "10", "1"}, {}},  // every longitude but 10° to 170°: 200 cells
        {{"-10", "0", "-9", "1"}, {{0, -10}}},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"harlune-make", "-o", "out", "--bounds"};
        argv.insert(argv.end(), c.bounds.begin(), c.bounds.end());
        argv.push_back("a.tif");
        const make::MakeCommand command = make::parseMakeCommand(static_cast<int>(argv.size()), argv.data());
        // The bounds are dereferenced next, so a command line that was refused must stop the test.
        ASSERT_EQ(command.usageError, "") << c.bounds[0] << " " << c.bounds[2];
        const std::vector<CellId> cells = make::cellsMeeting(*command.bounds);
        // An empty list stands for the 200-cell case, which is checked by its count and two
        // samples: 100 east lies in the gap between 10 and 170 and must be absent, and the cell at
        // the antimeridian must appear exactly once.
        if (c.cells.empty()) {
            EXPECT_EQ(cells.size(), 200u);
            EXPECT_EQ(std::count(cells.begin(), cells.end(), CellId{0, 100}), 0);
            EXPECT_EQ(std::count(cells.begin(), cells.end(), CellId{0, -180}), 1);
        } else {
            EXPECT_EQ(cells, c.cells) << c.bounds[0] << " " << c.bounds[2];
        }
    }
}

// Shard K of N takes the cells whose position leaves the remainder K when divided by N: of six
// cells, 0 of 4 gets positions 0 and 4, and 3 of 4 gets position 3 alone. The split is free of
// overlap because it rests on position, so every shard has to start from the same list in the same
// order. With more shards than cells some are empty, which is not an error.
TEST(CellGrid, ShardsSplitTheSortedListWithoutOverlap) {
    const std::vector<CellId> cells = make::cellsMeeting({0, 0, 3, 2});  // 6 cells
    EXPECT_EQ(make::shardOf(cells, 0, 1), cells);
    EXPECT_EQ(make::shardOf(cells, 0, 4), (std::vector<CellId>{cells[0], cells[4]}));
    EXPECT_EQ(make::shardOf(cells, 3, 4), (std::vector<CellId>{cells[3]}));
    EXPECT_TRUE(make::shardOf(cells, 6, 7).empty());
}

// Spacings are in arc seconds; posts lie 1 apart at level 2, 3 at level 1 and 30 at level 0. A
// source at 2 gets level 1, since level 2 would be finer than its data. Slight excesses such as
// 1.005 and 3.02 still count as 1 and 3, and a source coarser than every level falls to 0.
TEST(CellGrid, DefaultLevelIsTheFinestNotFinerThanTheSource) {
    const struct {
        double spacing;
        int level;
    } cases[] = {{1, 2}, {0.5, 2}, {1.005, 2}, {2, 1}, {3, 1}, {3.02, 1}, {10, 0}, {30, 0}, {120, 0}};
    for (const auto& c : cases) EXPECT_EQ(make::finestLevelFor(c.spacing), c.level) << c.spacing;
}

// The indicator is the percentage of posts with data, except that 0 stands for a whole cell. So
// 9999 of 10000 is held at 99 and not rounded up to 100, and 1 of 10000 is raised to 1, because 0
// would call the nearly empty cell complete.
TEST(MadeCell, PartialCellIndicatorNeverClaimsAWholeOrAnEmptyCell) {
    const struct {
        std::size_t withData, posts;
        int indicator;
    } cases[] = {{100, 100, 0}, {99, 100, 99}, {9999, 10000, 99}, {1, 10000, 1}, {50, 100, 50}, {1, 3, 33}};
    for (const auto& c : cases) EXPECT_EQ(dted::partialCellIndicator(c.withData, c.posts), c.indicator);
}

// Sources are read in the order given, each filling only what those before
// left void; only sources that cannot disagree (one coordinate system, no
// shared area) are read as one mosaic.
TEST(SourceGroups, OrderIsPriorityAndOnlyDisjointTilesOfOneSystemAreMosaicked) {
    // `degree` is exactly the cell asked for below, and `east` and `north` share one edge with it.
    const make::Bounds degree{10, 45, 11, 46}, east{11, 45, 12, 46}, north{10, 46, 11, 47};
    // This tile starts one arc second north of the cell's southern edge and ends one second short
    // of its eastern edge, so its extent does not line up with its neighbour's.
    const make::Bounds copernicusEast{11, 45 + 1.0 / 3600, 12 - 1.0 / 3600, 46};
    const make::Bounds elsewhere{20, 45, 21, 46};
    // Each group is read as one mosaic, and the groups are in order of priority. In the case with
    // UTM32 in the middle, "c" could share a mosaic with "a" by system and area, but joining them
    // would move it ahead of "b".
    const struct {
        const char* name;
        std::vector<make::PlannedSource> sources;
        std::vector<make::SourceGroup> groups;
    } cases[] = {
        {"a filler after the tile it fills",
         {{"srtm", "WGS84", degree, 1}, {"filler", "WGS84", degree, 3}},
         {{"srtm"}, {"filler"}}},
        {"the filler first", {{"filler", "WGS84", degree, 3}, {"srtm", "WGS84", degree, 1}}, {{"filler"}, {"srtm"}}},
        {"SRTM tiles sharing an edge row",
         {{"a", "WGS84", degree, 1}, {"b", "WGS84", east, 1}, {"c", "WGS84", north, 1}},
         {{"a", "b", "c"}}},
        {"Copernicus tiles", {{"a", "WGS84", degree, 1}, {"b", "WGS84", copernicusEast, 1}}, {{"a", "b"}}},
        {"neighbours in two systems", {{"a", "WGS84", degree, 1}, {"b", "ETRS89", east, 1}}, {{"a"}, {"b"}}},
        {"a system between two of another keeps its place",
         {{"a", "WGS84", degree, 1}, {"b", "UTM32", degree, 1}, {"c", "WGS84", east, 1}},
         {{"a"}, {"b"}, {"c"}}},
        {"a source away from the cell", {{"far", "WGS84", elsewhere, 1}, {"a", "WGS84", degree, 1}}, {{"a"}}},
    };
    // For the cell itself, contact at an edge is enough to be used, as the tiles to the east and
    // north show. Between two sources the same contact does not count as overlap, so they can
    // still share a group. A source that does not reach the cell is dropped.
    for (const auto& c : cases) EXPECT_EQ(make::groupsFor({45, 10}, c.sources), c.groups) << c.name;
}

// A 4 × 4 source of heights 10·row + column, with one void.
class Resampling : public ::testing::Test {
protected:
    // NaN is unequal even to itself, so the tests have to ask isnan where they expect a void.
    static constexpr float kVoid = std::numeric_limits<float>::quiet_NaN();
    // Stored row by row, so the void at index 10 is row 2, column 2.
    float heights[16] = {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, kVoid, 23, 30, 31, 32, 33};
    // After the heights come the first column, the first row, the width and the height of the
    // window.
    make::SourceWindow window{heights, 0, 0, 4, 4};

    // Whole numbers are pixel centres, with x along the columns and y down the rows. Away from the
    // void the heights are the plane 10y + x, which makes expected values easy to work out: (0.5,
    // 0.5) gives 5.5.
    double at(double x, double y, make::Resampling method, make::Footprint f = {}) {
        return make::sampleHeight(window, x, y, method, f);
    }
};

TEST_F(Resampling, PostsOnPixelCentresTakeThePixelAsItIs) {
    for (auto method : {make::Resampling::Nearest, make::Resampling::Bilinear, make::Resampling::Cubic,
                        make::Resampling::Average}) {
        // The footprint would cover the nine pixels around (1, 1), void included, and their plain
        // average is 77 / 8 = 9.625. The expected 11 shows that a post on a centre skips the
        // averaging; the next line asks the same of a post a hair away from one.
        EXPECT_EQ(at(1, 1, method, {1.5, 1.5}), 11);
        EXPECT_EQ(at(3.0000001, 0, method, {1.5, 1.5}), 3);
        EXPECT_TRUE(std::isnan(at(2, 2, method)));
    }
}

// A post is void where its nearest pixel is; beside a void or an edge the
// pixels that hold heights share the weight.
TEST_F(Resampling, VoidsKeepTheirFootprintAndOnlyRealPixelsWeigh) {
    // At (1.25, 1.75) the four bilinear weights are 0.1875, 0.0625, 0.5625 and, on the void,
    // 0.1875. The void's share is left out and the sum divided by the remaining 0.8125. The cubic
    // case at (1.4, 1.4) expects bilinear weights, as its 4 x 4 pixels include the void. The
    // source reaches half a pixel beyond its outer centres, from -0.5 to 3.5, and both ends still
    // have a height.
    const struct {
        double x, y;
        make::Resampling method;
        double expected;  // NaN: void
    } cases[] = {
        {0.5, 0.5, make::Resampling::Bilinear, 5.5},
        {1.25, 1.75, make::Resampling::Bilinear, (0.1875 * 11 + 0.0625 * 12 + 0.5625 * 21) / 0.8125},
        {1.75, 1.75, make::Resampling::Bilinear, kVoid},  // nearest to the void
        {2, 1.5, make::Resampling::Bilinear, kVoid},      // on column 2, halfway to the void: rounds onto it
        {1, 1.5, make::Resampling::Bilinear, 16},         // on column 1, the void weighs nothing
        {1.4, 1.4, make::Resampling::Cubic, (0.36 * 11 + 0.24 * 12 + 0.24 * 21) / 0.84},  // 4 x 4 meets the void
        {3.4, 0, make::Resampling::Bilinear, 3},      // past the source's last column
        {3.5, 0, make::Resampling::Bilinear, 3},      // on the last pixel's outer edge, east
        {-0.5, 0, make::Resampling::Bilinear, 0},     // and west
        {3.5, 3.5, make::Resampling::Cubic, 33},      // and at the corner
        {3.6, 0, make::Resampling::Bilinear, kVoid},  // beyond it
        {4.5, 0, make::Resampling::Bilinear, kVoid},  // outside
        {0.5, 0.5, make::Resampling::Nearest, 11},
    };
    for (const auto& c : cases) {
        const double h = at(c.x, c.y, c.method);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(h)) << c.x << " " << c.y << " gave " << h;
        } else {
            EXPECT_NEAR(h, c.expected, 1e-9) << c.x << " " << c.y;
        }
    }
}

// A footprint is given as half its width and height. At (1, 0.5) with {1, 0.5} it runs from 0 to 2
// across and from 0 to 1 down, so the columns weigh 0.5, 1, 0.5 and the rows 0.5 each. The weights
// add up to 2, and the weighted sum of 12 gives a height of 6.
TEST_F(Resampling, AverageWeighsThePixelsUnderThePostsFootprint) {
    // Half a pixel into each neighbour: a quarter of the weight to each side.
    EXPECT_NEAR(at(1, 0.5, make::Resampling::Average, {1, 0.5}), (0.25 * 0 + 0.5 * 1 + 0.25 * 2 + 0.25 * 10 + 0.5 * 11 + 0.25 * 12) / 2, 1e-9);
    // A footprint over the void: the rest of it, its weights made whole.
    const double weights[] = {0.1, 1, 0.9};
    // From 1.4 the footprint runs from 0.4 to 2.4 both ways: it covers 0.1 of pixel 0, all of
    // pixel 1 and 0.9 of pixel 2. A pixel weighs the product of its row's and its column's share.
    double sum = 0, total = 0;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The void is left out of both sums; counting its weight in `total` would pull the
            // height down.
            if (row == 2 && column == 2) continue;
            sum += weights[row] * weights[column] * (10 * row + column);
            total += weights[row] * weights[column];
        }
    }
    EXPECT_NEAR(at(1.4, 1.4, make::Resampling::Average, {1, 1}), sum / total, 1e-9);
    // A target no coarser than the source averages nothing: bilinear.
    EXPECT_NEAR(at(0.5, 0.5, make::Resampling::Average, {0.5, 0.5}), 5.5, 1e-9);
}

// A footprint too large to read at once is summed a band at a time: for
// every way of cutting it (bands of rows, runs of one row, a pixel at a
// time) the height is the whole window's to the bit, voids and the source's
// edges included.
TEST(AverageInBands, GivesTheHeightOfTheWholeWindow) {
    constexpr int kWidth = 9, kHeight = 7;
    std::vector<float> heights(kWidth * kHeight);
    // An uneven but repeatable pattern with fractions, so that adding the pixels in another order
    // can show in the last bits of the sum.
    for (int k = 0; k < kWidth * kHeight; ++k) heights[k] = static_cast<float>((k * 37 % 23) * 1.37 - 5);
    // One void in the middle, at column 4 of row 3, and on the next line one in the corner.
    heights[3 * kWidth + 4] = std::numeric_limits<float>::quiet_NaN();
    heights[0] = std::numeric_limits<float>::quiet_NaN();
    const make::SourceWindow whole{heights.data(), 0, 0, kWidth, kHeight};
    // The second post's footprint runs past the west and north edges, and the last one spans the
    // whole source and passes its east and south edges.
    const struct {
        double x, y;
        make::Footprint footprint;
    } posts[] = {
        {4.6, 3.2, {2.6, 1.9}},
        {1.2, 0.7, {3.1, 3.1}},
        {7.6, 5.8, {1.4, 2.2}},
        {4.5, 3.5, {4.5, 3.5}},
    };
    for (const auto& post : posts) {
        const double expected = make::sampleHeight(whole, post.x, post.y, make::Resampling::Average, post.footprint);
        // A void would make the comparison below fail whatever the bands gave, as NaN equals
        // nothing.
        ASSERT_FALSE(std::isnan(expected));
        // The footprint's pixels may lie outside the source, so they are clipped before any height
        // is read. The upper ends x1 and y1 are exclusive.
        const make::PixelBox reach = make::footprintPixels(post.x, post.y, post.footprint);
        const make::PixelBox inside{std::max(0LL, reach.x0), std::min<long long>(kWidth, reach.x1),
                                    std::max(0LL, reach.y0), std::min<long long>(kHeight, reach.y1)};
        // The limit on pixels per band sets the cut: 1 gives single pixels, small limits cut rows
        // into runs, and 1000 exceeds the 63 pixels of the source.
        for (long long most : {1LL, 3LL, 5LL, 12LL, 1000LL}) {
            make::AverageSums sums;
            long long covered = 0;
            make::forEachBand(inside, most, [&](const make::PixelBox& band) {
                EXPECT_LE(band.pixels(), most);
                covered += band.pixels();
                // The band's pixels are copied out row by row, as if nothing else had been read.
                // The window carries the band's own origin, so the post keeps its place in source
                // pixels.
                std::vector<float> part;
                for (long long j = band.y0; j < band.y1; ++j) {
                    for (long long i = band.x0; i < band.x1; ++i) part.push_back(heights[j * kWidth + i]);
                }
                const make::SourceWindow window{part.data(), int(band.x0), int(band.y0), int(band.x1 - band.x0),
                                                int(band.y1 - band.y0)};
                // The sums are carried from band to band; the height is taken from them after the
                // last one.
                make::addToAverage(window, post.x, post.y, post.footprint, sums);
                return true;
            });
            EXPECT_EQ(covered, inside.pixels());
            // Compared exactly and not with a tolerance, since the way of cutting must not change
            // a single bit.
            EXPECT_EQ(sums.height(), expected) << post.x << " " << post.y << " in windows of " << most;
        }
    }
}

// A row of places is sampled four at a time where the processor can; the
// heights must be sampleHeight's to the bit for every method, and at places
// that lie on centres, on pixel lines, beside the void, on the window's
// edges, outside it, or nowhere. 23 places: the last few go the plain way.
TEST_F(Resampling, ARowOfPostsGetsExactlyTheHeightsOfEachPostAlone) {
    const double nowhere = std::numeric_limits<double>::quiet_NaN();
    // Places pair up by index. The NaN in each list stands at a different index, so a place is
    // tried with its x missing and with its y missing.
    const std::vector<double> xs = {0.3, 1.25, 2.9999, 1.0004, 1.0, 0.5, -0.2, 2.5, 2.7, 3.2, 0.0005, 1.75,
                                    nowhere, 1.5, 0.001, 2.2, 1.9, 2.5, 0.75, 3.0, 1.1, 0.6, 2.4};
    const std::vector<double> ys = {0.3, 0.4, 2.5, 1.0004, 1.5, 2.9995, 1.0, -0.5, 1.2, 2.5, 0.7, 1.75,
                                    1.0, nowhere, 0.999, 2.6, 0.1, 2.5, 2.25, 3.0, 1.6, 0.6, 0.4};
    for (auto method : {make::Resampling::Nearest, make::Resampling::Bilinear, make::Resampling::Cubic,
                        make::Resampling::Average}) {
        // 23 places make five groups of four with three left over. A row of 3 has no full group,
        // so the plain way has to handle it from the start.
        for (std::size_t n : {xs.size(), std::size_t{3}}) {
            std::vector<double> row(n);
            make::sampleRow(window, xs.data(), ys.data(), static_cast<int>(n), method, {0.75, 0.75}, row.data());
            for (std::size_t k = 0; k < n; ++k) {
                // A place without coordinates is expected to be void outright, without asking
                // sampleHeight about it.
                const double alone = std::isnan(xs[k]) || std::isnan(ys[k]) ? nowhere : at(xs[k], ys[k], method, {0.75, 0.75});
                if (std::isnan(alone)) {
                    EXPECT_TRUE(std::isnan(row[k])) << xs[k] << " " << ys[k];
                } else {
                    EXPECT_EQ(row[k], alone) << xs[k] << " " << ys[k];
                }
            }
        }
    }
}

TEST(PostPlaces, EveryPostLiesWithinTheToleranceOfItsExactPlace) {
    // From (line, point) to pixel places; false where a post has none.
    using Map = std::function<bool(double line, double point, double& x, double& y)>;
    const struct {
        const char* name;
        Map map;
    } cases[] = {
        {"affine", [](double l, double p, double& x, double& y) { x = 3 + 2.5 * l - 0.1 * p; y = 7 + 0.2 * l + 1.5 * p; return true; }},
        {"bent as a projection bends",
         [](double l, double p, double& x, double& y) { x = 1.3 * l + 4e-4 * p * p + 2e-5 * l * l; y = p - 3e-4 * l * l; return true; }},
        {"a step inside a block", [](double l, double p, double& x, double& y) { x = l + (l > 100.3 ? 5 : 0); y = p; return true; }},
        {"no place east of line 250", [](double l, double p, double& x, double& y) { x = l; y = p; return l < 250.5; }},
    };
    constexpr int kLines = 301, kPoints = 201;
    // An eighth of a pixel, applied to x and y separately.
    constexpr double kTolerance = 0.125;
    for (const auto& c : cases) {
        // The arrays hold line and point on entry and pixel places on return, with `ok` at 0 where
        // there is none. Overwriting in place works because the map takes line and point by value
        // before it writes x and y.
        const make::PostPlaces places(kLines, kPoints, [&](int n, double* x, double* y, int* ok) {
            for (int k = 0; k < n; ++k) ok[k] = c.map(x[k], y[k], x[k], y[k]);
        }, kTolerance);
        std::vector<double> x(kLines), y(kLines), partX(150), partY(150);
        for (int p = 0; p < kPoints; ++p) {
            places.row(p, 0, kLines, x.data(), y.data());
            places.row(p, 37, 150, partX.data(), partY.data());
            for (int l = 0; l < kLines; ++l) {
                double exactX, exactY;
                if (!c.map(l, p, exactX, exactY)) {
                    // A post without a place must have NaN in both coordinates, and not a value
                    // guessed from its neighbours.
                    EXPECT_TRUE(std::isnan(x[l]) && std::isnan(y[l])) << c.name << " line " << l << " point " << p;
                    continue;
                }
                EXPECT_NEAR(x[l], exactX, kTolerance) << c.name << " line " << l << " point " << p;
                EXPECT_NEAR(y[l], exactY, kTolerance) << c.name << " line " << l << " point " << p;
                if (l >= 37 && l < 37 + 150) {
                    // Exact equality: a place must not depend on which stretch of the row was
                    // asked for, or neighbouring parts of a cell would not fit together.
                    EXPECT_EQ(partX[l - 37], x[l]) << c.name;
                    EXPECT_EQ(partY[l - 37], y[l]) << c.name;
                }
            }
        }
    }
}

TEST(MakeCommandLine, RefusesWhatMakesNoSense) {
    // Less obvious refusals: 180 to -180 is the same meridian, so the box has no width. With three
    // numbers after --bounds, "a.tif" lands in the place of N. Shards count from 0, so 2/2 is past
    // the last one. "NINE CHRS" has 9 characters where 8 fit, and 2413 names a thirteenth month.
    const struct {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"a.tif"}, "expected -o OUTDIR"},
        {{"-o", "out"}, "expected at least one SOURCE"},
        {{"-o", "out", "--force", "--skip-existing", "a.tif"}, "--force and --skip-existing cannot go together"},
        {{"-o", "out", "--level", "3", "a.tif"}, "--level needs a level: 0, 1 or 2"},
        {{"-o", "out", "--bounds", "10", "45", "10", "46", "a.tif"}, "--bounds needs W S E N"},
        {{"-o", "out", "--bounds", "10", "45", "11", "a.tif"}, "--bounds needs W S E N"},
        {{"-o", "out", "--bounds", "180", "0", "-180", "1", "a.tif"}, "--bounds needs W S E N"},
        {{"-o", "out", "--bounds", "10", "1", "11", "0", "a.tif"}, "--bounds needs W S E N"},
        {{"-o", "out", "--shard", "2/2", "a.tif"}, "--shard needs K/N"},
        {{"-o", "out", "--shard", "1", "a.tif"}, "--shard needs K/N"},
        {{"-o", "out", "--producer", "NINE CHRS", "a.tif"}, "--producer needs up to 8"},
        {{"-o", "out", "--edition", "0", "a.tif"}, "--edition needs a number from 1 to 99"},
        {{"-o", "out", "--vertical-datum", "NAVD88", "a.tif"}, "--vertical-datum needs MSL or E96"},
        {{"-o", "out", "--resampling", "lanczos", "a.tif"}, "--resampling needs"},
        {{"-o", "out", "--band", "0", "a.tif"}, "--band needs"},
        {{"-o", "out", "--source-vertical-datum", "navd88", "a.tif"}, "--source-vertical-datum needs egm96"},
        {{"-o", "out", "--source-nodata", "-32000m", "a.tif"}, "--source-nodata needs a number"},
        {{"-o", "out", "--source-nodata", "nan", "a.tif"}, "--source-nodata needs a number"},
        {{"-o", "out", "--security", "T", "a.tif"}, "--security needs S, C, R or U"},
        {{"-o", "out", "--release-markings", "ABC", "a.tif"}, "--release-markings needs up to two capital"},
        {{"-o", "out", "--handling", "", "a.tif"}, "--handling needs printable ASCII"},
        {{"-o", "out", "--collection-system", "ELEVEN CHRS", "a.tif"}, "--collection-system needs printable"},
        {{"-o", "out", "--merge-version", "a", "a.tif"}, "--merge-version needs one capital letter"},
        {{"-o", "out", "--maintenance-date", "2413", "a.tif"}, "--maintenance-date needs YYMM"},
        {{"-o", "out", "--compilation-date", "0000", "a.tif"}, "--compilation-date needs YYMM"},
        {{"-o", "out", "--maintenance-code", "12", "a.tif"}, "--maintenance-code needs four digits"},
        {{"-o", "out", "--absolute-vertical-accuracy", "-3", "a.tif"}, "--absolute-vertical-accuracy needs whole"},
        {{"-o", "out", "--relative-horizontal-accuracy", "10000", "a.tif"}, "--relative-horizontal-accuracy needs"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"harlune-make"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const make::MakeCommand command = make::parseMakeCommand(static_cast<int>(argv.size()), argv.data());
        // rfind from position 0 can match at the start alone, so this asks whether the message
        // begins with the expected text; what follows may vary.
        EXPECT_EQ(command.usageError.rfind(c.error, 0), 0u) << c.error << " but got: " << command.usageError;
    }
}

TEST(MakeCommandLine, ReadsEveryOption) {
    // Mixes the accepted spellings: a value after a space, after an equals sign, or directly after
    // -j. Negative numbers are read as values, and options may stand between the sources.
    const char* argv[] = {"harlune-make",
                          "-o",
                          "out",
                          "--level=1",
                          "--bounds",
                          "-123",
                          "-2",
                          "-121",
                          "1",
                          "--shard",
                          "3/8",
                          "--resampling",
                          "average",
                          "--producer",
                          "USGS",
                          "--edition",
                          "12",
                          "--vertical-datum=E96",
                          "-j2",
                          "--sync",
                          "a.tif",
                          "--source-vertical-datum",
                          "egm2008",
                          "--keep-heights",
                          "--source-nodata=-32000",
                          "b.hgt.zip"};
    const make::MakeCommand c = make::parseMakeCommand(sizeof argv / sizeof argv[0], argv);
    // Optional values are dereferenced below, so a refused command line has to end the test here.
    ASSERT_EQ(c.usageError, "");
    EXPECT_EQ(*c.level, 1);
    EXPECT_EQ(c.bounds->west, -123);
    EXPECT_EQ(c.bounds->north, 1);
    EXPECT_EQ(c.shardIndex, 3);
    EXPECT_EQ(c.shardCount, 8);
    EXPECT_EQ(c.resampling, make::Resampling::Average);
    EXPECT_EQ(c.producer, "USGS");
    EXPECT_EQ(c.edition, 12);
    EXPECT_EQ(c.verticalDatum, "E96");
    EXPECT_EQ(c.jobs, 2);
    EXPECT_TRUE(c.sync);
    EXPECT_EQ(c.sourceVerticalDatum, make::SourceVerticalDatum::Egm2008);
    EXPECT_TRUE(c.keepHeights);
    EXPECT_EQ(*c.sourceNoData, -32000);
    // The sources keep the order of the command line, which matters because that order is their
    // priority.
    EXPECT_EQ(c.sources, (std::vector<std::string>{"a.tif", "b.hgt.zip"}));
}

}  // namespace
