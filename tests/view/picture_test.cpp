// The picture of a cell: its size, north up and east right, void posts and
// damaged records in colours no terrain takes, the legend, the PNG file.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "dted/dted_layout.h"
#include "test_files.h"
#include "view/bitmap_font.h"
#include "view/png_file.h"
#include "view/relief_picture.h"

namespace {

using view::Rgb;

dted::ElevationGrid makeGrid(int lines, int points, const std::function<short(int, int)>& height) {
    dted::ElevationGrid grid;
    grid.lines = lines;
    grid.points = points;
    for (int line = 0; line < lines; ++line) {
        for (int point = 0; point < points; ++point) grid.posts.push_back(height(line, point));
    }
    return grid;
}

// A Level 1 cell at 45 N: 3" posts both ways.
dted::CellSummary summaryOf(const dted::ElevationGrid& grid, std::vector<bool> damaged = {}) {
    dted::CellSummary s;
    s.lines = grid.lines;
    s.points = grid.points;
    s.lonIntervalTenths = 30;
    s.latIntervalTenths = 30;
    s.originLat = 45;
    s.originLon = 10;
    s.damage.damaged = damaged;
    // A true flag adds 1, so the count agrees with the flags. With the default empty vector no
    // record is damaged.
    for (bool d : damaged) s.damage.damagedRecords += d;
    s.heights = dted::elevationStatistics(grid, damaged);
    return s;
}

// Hills in every direction, so that shading spans its whole range.
short hills(int line, int point) {
    // The product of sine and cosine lies between -1 and 1, so heights stay within 100 to 700.
    return static_cast<short>(400 + 300 * std::sin(line * 0.3) * std::cos(point * 0.25));
}

// Mean weighted brightness, 0 to 255, of the pixels from (x0, y0) up to but not including (x1,
// y1). The rectangle must hold at least one pixel, as the sum is divided by its area.
double brightness(const view::Image& image, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb c = image.at(x, y);
            sum += 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
        }
    }
    return sum / ((x1 - x0) * (y1 - y0));
}

// A size of 0 asks for one pixel per post; any other size is the length of the map's longer side.
struct SizeCase {
    int lines, points, size;
    int mapWidth, mapHeight;
};

// Without this, GoogleTest would print a failing case as raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.lines << " x " << c.points << " posts, size " << c.size; }

class PictureSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PictureSize, MapHasOnePixelPerPostOrTheLongerSideAsked) {
    const SizeCase c = GetParam();
    const dted::ElevationGrid grid = makeGrid(c.lines, c.points, hills);
    const view::Picture picture = view::drawCell(grid, summaryOf(grid), c.size);
    EXPECT_EQ(picture.map.width, c.mapWidth);
    EXPECT_EQ(picture.map.height, c.mapHeight);
    // The legend's height depends on the map's width, so it is asked for rather than fixed here.
    // The image may be wider than the map, as the legend can need more room.
    EXPECT_EQ(picture.image.height, c.mapHeight + view::legendHeight(c.mapWidth));
    EXPECT_GE(picture.image.width, c.mapWidth);
    // Three bytes per pixel, with no padding at the end of a row; the PNG comparison further down
    // relies on the same layout.
    EXPECT_EQ(picture.image.width * picture.image.height * 3, static_cast<int>(picture.image.rgb.size()));
}

// The shorter side keeps the proportion of the posts: 601 lines by 1201 points at size 400 give
// 601 * 400 / 1201, which is 200 pixels across.
INSTANTIATE_TEST_SUITE_P(Cells, PictureSize,
                         ::testing::Values(SizeCase{1201, 1201, 0, 1201, 1201},  // zone I, one pixel per post
                                           SizeCase{601, 1201, 0, 601, 1201},    // zone II: half as many lines
                                           SizeCase{601, 1201, 400, 200, 400},   // taller than wide
                                           SizeCase{1201, 601, 300, 300, 150},   // wider than tall
                                           SizeCase{21, 121, 0, 21, 121},  // zone V Level 0: narrower than the legend
                                           SizeCase{121, 121, 1000, 1000, 1000}));  // drawn larger than its posts

TEST(Picture, NarrowMapIsPaddedToTheLegendNotStretched) {
    const dted::ElevationGrid grid = makeGrid(21, 121, hills);
    const view::Picture picture = view::drawCell(grid, summaryOf(grid));
    // Stops the test here if there is no padding, since column 21 would then lie outside the
    // image.
    ASSERT_GT(picture.image.width, 21);
    // Column 21 is the first one right of the map. A stretched map would put terrain there and in
    // the last column, and hills would hardly give both the same colour.
    EXPECT_EQ(picture.image.at(21, 0), picture.image.at(picture.image.width - 1, 60)) << "background right of the map";
}

struct SlopeCase {
    const char* name;
    std::function<short(int, int)> height;
    bool highAtTop;  // else high on the right
};

class HighGround : public ::testing::TestWithParam<SlopeCase> {};

TEST_P(HighGround, IsBrighterWhereItLies) {
    const SlopeCase& c = GetParam();
    const dted::ElevationGrid grid = makeGrid(100, 100, c.height);
    const view::Image image = view::drawCell(grid, summaryOf(grid)).image;
    // Each area leaves out the middle 20 rows or columns, where the step at 50 may be shaded as a
    // steep slope. The map is 100 pixels high, so the legend below it is not measured either.
    const double first = c.highAtTop ? brightness(image, 0, 0, 100, 40) : brightness(image, 60, 0, 100, 100);
    const double second = c.highAtTop ? brightness(image, 0, 60, 100, 100) : brightness(image, 0, 0, 40, 100);
    EXPECT_GT(first, second + 40) << c.name;
}

// The suffixes come from highAtTop because the cases' own names contain spaces, which GoogleTest
// does not allow in a test name.
INSTANTIATE_TEST_SUITE_P(
    Halves, HighGround,
    ::testing::Values(
        SlopeCase{"northern half high", [](int, int point) { return short(point >= 50 ? 1500 : 0); }, true},
        SlopeCase{"eastern half high", [](int line, int) { return short(line >= 50 ? 1500 : 0); }, false}),
    [](const auto& info) { return std::string(info.param.highAtTop ? "North" : "East"); });

TEST(Picture, VoidsAndDamagedRecordsTakeTheirOwnColoursAndNoTerrainDoes) {
    // A void post at line 3, point 5 (sixth from the south); line 7 damaged.
    const dted::ElevationGrid grid = makeGrid(40, 30, [](int line, int point) {
        // Taking 350 off puts the ground between -250 and 350, so heights below sea level are also
        // tested against the two reserved colours.
        return line == 3 && point == 5 ? dted::kVoidElevation : hills(line, point) - 350;
    });
    std::vector<bool> damaged(40, false);
    damaged[7] = true;
    const view::Picture picture = view::drawCell(grid, summaryOf(grid, damaged));
    const view::Image& image = picture.image;
    for (int x = 0; x < 40; ++x) {
        for (int y = 0; y < 30; ++y) {
            const Rgb c = image.at(x, y);
            // Damage is looked at first: the whole column belongs to the record, whatever its
            // posts hold.
            if (x == 7) {
                EXPECT_EQ(c, view::kDamagedColour) << x << "," << y;
            } else if (x == 3 && y == 30 - 1 - 5) {
                // Row 0 is the northernmost of 30 posts, so point 5 lands in row 30 - 1 - 5 = 24.
                EXPECT_EQ(c, view::kVoidColour);
            } else {
                EXPECT_FALSE(c == view::kVoidColour || c == view::kDamagedColour) << x << "," << y;
            }
        }
    }
    bool voidSwatch = false;
    bool damagedSwatch = false;
    // The search starts below the map, so the marks on the map itself cannot pass for swatches.
    for (int y = picture.map.height; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            voidSwatch = voidSwatch || image.at(x, y) == view::kVoidColour;
            damagedSwatch = damagedSwatch || image.at(x, y) == view::kDamagedColour;
        }
    }
    EXPECT_TRUE(voidSwatch && damagedSwatch) << "the legend shows both colours";
}

// A picture with fewer pixels than the cell has posts still shows every
// damaged record and every void post, whatever column or row it falls in.
struct HiddenCase {
    int lines;
    int size;
};

void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.lines << " lines at size " << c.size; }

class SmallerPicture : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(SmallerPicture, ShowsEveryDamagedRecordAndEveryVoid) {
    const int lines = GetParam().lines;
    const int points = 601;
    for (int marked = 0; marked < 7; ++marked) {
        // Records and posts at every phase against the pixels: the edges, and
        // places a third and two thirds along.
        const int line = marked == 0 ? 0 : marked == 1 ? lines - 1 : lines * marked / 7 + marked;
        // In round 2, with 1201 lines, the line is 1201 * 2 / 7 + 2 = 345 and the point is 601 * 2
        // / 7 + 2 = 173.
        const int point = marked == 0 ? points - 1 : marked == 1 ? 0 : points * marked / 7 + marked;
        const dted::ElevationGrid grid = makeGrid(lines, points, [&](int l, int p) {
            return l == line && p == point ? dted::kVoidElevation : hills(l, p);
        });
        std::vector<bool> damaged(lines, false);
        // The damaged record mirrors the void's line, 1200 - 345 = 855 in that round, so that the
        // two marks usually fall in different columns.
        damaged[lines - 1 - line] = true;
        const view::Picture picture = view::drawCell(grid, summaryOf(grid, damaged), GetParam().size);
        const view::MapSize map = picture.map;
        // The map must really be narrower than the cell, or nothing would have to share a pixel.
        ASSERT_LT(map.width, lines);
        const int damagedColumn = static_cast<int>(static_cast<long long>(lines - 1 - line) * map.width / lines);
        EXPECT_EQ(picture.image.at(damagedColumn, map.height / 2), view::kDamagedColour) << "record " << lines - 1 - line;
        const int voidColumn = static_cast<int>(static_cast<long long>(line) * map.width / lines);
        const int voidRow = static_cast<int>(static_cast<long long>(points - 1 - point) * map.height / points);
        // When both marks share a column it is expected in the damaged colour, so the void cannot
        // be looked for there.
        if (voidColumn != damagedColumn) {
            EXPECT_EQ(picture.image.at(voidColumn, voidRow), view::kVoidColour) << "post " << line << ", " << point;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallerPicture,
                         ::testing::Values(HiddenCase{3601, 2048}, HiddenCase{3601, 800}, HiddenCase{3601, 1000},
                                           HiddenCase{1201, 800}, HiddenCase{1201, 1200}, HiddenCase{601, 97}));

// Pictures drawn over one range compare: the same colour is the same height.
// Flat ground takes its ramp colour unshaded.
TEST(Picture, ASharedRangeGivesEachHeightOneColourAcrossCells) {
    const dted::ElevationGrid low = makeGrid(8, 8, [](int, int) { return short(100); });
    const dted::ElevationGrid high = makeGrid(8, 8, [](int, int) { return short(500); });
    EXPECT_EQ(view::drawCell(low, summaryOf(low)).image.at(4, 4), view::drawCell(high, summaryOf(high)).image.at(4, 4))
        << "each alone, both flat cells take the middle of the ramp";

    const view::HeightRange shared{100, 500};
    // The size of 0 keeps one pixel per post. Over 100 to 500 the low cell sits at the very start
    // of the ramp and the high one at its very end.
    const view::Picture lowPicture = view::drawCell(low, summaryOf(low), 0, shared);
    EXPECT_EQ(lowPicture.image.at(4, 4), (Rgb{40, 110, 60})) << "the ramp's low end";
    EXPECT_EQ(view::drawCell(high, summaryOf(high), 0, shared).image.at(4, 4), (Rgb{250, 250, 250}))
        << "the ramp's high end";
    const dted::ElevationGrid beyond = makeGrid(8, 8, [](int, int) { return short(900); });
    EXPECT_EQ(view::drawCell(beyond, summaryOf(beyond), 0, shared).image.at(4, 4), (Rgb{250, 250, 250}))
        << "above the range: its high end";
}

TEST(Picture, AllVoidCellIsDrawnInTheVoidColour) {
    // No post gives a height here, so the drawing has to manage without a range of its own.
    const dted::ElevationGrid grid = makeGrid(5, 5, [](int, int) { return dted::kVoidElevation; });
    const view::Image image = view::drawCell(grid, summaryOf(grid)).image;
    EXPECT_EQ(image.at(0, 0), view::kVoidColour);
    EXPECT_EQ(image.at(4, 4), view::kVoidColour);
}

// Text pixels are the only dark ones: the ramp, the swatches and the
// background are all lighter.
bool isInk(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b < 60; }

// The rows from the first to the last that hold ink, between rows `top` and `bottom`.
int inkHeight(const view::Image& image, int top, int bottom) {
    // Starting values that cross over make an area without ink come out as 0: for rows 10 to 20, 9
    // - 20 + 1 is negative and is raised to 0. Ink in rows 12 and 15 gives 4, the gap included.
    int first = bottom;
    int last = top - 1;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (isInk(image.at(x, y))) {
                first = std::min(first, y);
                last = y;
            }
        }
    }
    return std::max(0, last - first + 1);
}

struct LegendCase {
    int lines;       // the map's width at one pixel per post
    int textHeight;  // of the range's text, in pixels
};

void PrintTo(const LegendCase& c, std::ostream* os) { *os << c.lines << " pixels wide"; }

class LegendText : public ::testing::TestWithParam<LegendCase> {};

// The range's text ("0 .. 700 m") in the legend's upper half spans 10 rows of
// the font, from the digits' tops to the dots' feet: 10 pixels at its
// smallest, more as the map grows.
TEST_P(LegendText, IsReadableAndGrowsWithThePicture) {
    const LegendCase c = GetParam();
    // Three points per line are enough, since the text's size follows the map's width, and they
    // keep the grid of 9001 lines small.
    const dted::ElevationGrid grid = makeGrid(c.lines, 3, hills);
    const view::Picture picture = view::drawCell(grid, summaryOf(grid));
    // Only the upper half of the legend is measured; ink in the lower half would stretch the
    // height past the range's text.
    const int band = picture.image.height - picture.map.height;
    EXPECT_EQ(inkHeight(picture.image, picture.map.height, picture.map.height + band / 2), c.textHeight);
}

// Over the 10 rows of the font these heights mean scales of 1, 2, 4 and 4: the scale stops growing
// at 4.
INSTANTIATE_TEST_SUITE_P(Widths, LegendText,
                         ::testing::Values(LegendCase{121, 10}, LegendCase{1201, 20}, LegendCase{2401, 40},
                                           LegendCase{9001, 40}));  // no larger than that

// The image is exactly one glyph in size at scale 1, so the text should be a single character.
// Black on white puts its pixels clearly on the ink side of isInk.
view::Image glyph(const std::string& text) {
    view::Image image(view::kGlyphWidth, view::kGlyphHeight);
    image.fill(0, 0, image.width, image.height, {255, 255, 255});
    view::drawText(image, 0, 0, text, {0, 0, 0}, 1);
    return image;
}

TEST(LegendFont, LettersThatTinyFontsConfuseWithDigitsStayApart) {
    for (const auto& [letter, digit] : {std::pair{"g", "9"}, {"o", "0"}, {"l", "1"}, {"s", "5"}, {"B", "8"}}) {
        EXPECT_NE(glyph(letter).rgb, glyph(digit).rgb) << letter << " and " << digit;
    }
    const auto belowBaseline = [](const view::Image& image) {
        // Rows from kGlyphAscent down lie below the baseline, so ink there means a descender.
        return inkHeight(image, view::kGlyphAscent, image.height) > 0;
    };
    EXPECT_TRUE(belowBaseline(glyph("g"))) << "g has its descender";
    EXPECT_FALSE(belowBaseline(glyph("9")));
}

TEST(PngFile, HoldsThePictureAndReplacesAnEarlierFile) {
    testing_support::TempDir dir;
    const std::string path = dir / "cell.png";
    // An earlier file is put in place first, so that the write has to replace something.
    testing_support::writeFile(path, {'o', 'l', 'd'});
    const dted::ElevationGrid grid = makeGrid(30, 20, hills);
    const view::Image image = view::drawCell(grid, summaryOf(grid)).image;
    ASSERT_TRUE(view::writePng(path, image, {files::ReplacePolicy::Replace}).ok);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"cell.png"}) << "no temporary file left";

    png_image png{};
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str())) << png.message;
    // The format is set after the header is read, which fills in the file's own, and before
    // PNG_IMAGE_SIZE, which depends on it.
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means rows packed without gaps, the same layout as image.rgb, so the two
    // can be compared straight through.
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) << png.message;
    EXPECT_EQ(static_cast<int>(png.width), image.width);
    EXPECT_EQ(static_cast<int>(png.height), image.height);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), image.rgb.begin(), image.rgb.end()));
}

TEST(PngFile, FailureNamesThePathAndKeepsTheEarlierFile) {
    testing_support::TempDir dir;
    // A regular file stands where the path needs a folder, so the write fails whatever rights the
    // test runs with.
    testing_support::writeFile(dir / "file", {'x'});
    const dted::ElevationGrid grid = makeGrid(3, 3, hills);
    const files::Result result = view::writePng(dir / "file/cell.png", view::drawCell(grid, summaryOf(grid)).image, {});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "File could not be opened");
    EXPECT_EQ(result.detail, (dir / "file/cell.png") + ": " + (dir / "file") + " is not a folder");
    EXPECT_EQ(testing_support::readFile(dir / "file"), testing_support::Bytes{'x'});
}

}  // namespace
