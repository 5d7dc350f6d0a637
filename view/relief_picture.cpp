#include "view/relief_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "dted/dted_layout.h"
#include "view/bitmap_font.h"

namespace view {

namespace {

constexpr Rgb kBackground{236, 236, 236};
constexpr Rgb kText{20, 20, 20};

// Low ground green, then sand, brown and snow on the heights.
constexpr std::array<Rgb, 5> kRampStops = {Rgb{40, 110, 60}, Rgb{120, 170, 80}, Rgb{230, 215, 130}, Rgb{160, 110, 70},
                                           Rgb{250, 250, 250}};
constexpr int kRampSteps = 256;
constexpr int kTile = 64;

// Sun in the north-west, 45 degrees up: the usual light of relief maps.
constexpr float kSunEast = -0.5f;
constexpr float kSunNorth = 0.5f;
constexpr float kSunUp = 0.70710678f;
constexpr double kMetresPerArcSecond = 30.87;
// Flat ground keeps its ramp colour; slopes turned from the sun darken to a
// quarter, slopes facing it lighten by at most a third.
constexpr float kShadowFloor = 0.25f;
constexpr float kLightCeiling = 1.33f;

// The heights the map shows, row after row from the north: one sample per
// pixel, or one per post where the map is drawn larger than the cell.
struct Samples {
    int width;
    int height;
    double postsAcross;  // posts from one sample to the next, west to east
    double postsDown;    // and north to south
    std::vector<short, files::BulkAllocator<short>> heights;
};

// The posts [first, end) along one side that pixel `at` of `pixels` covers,
// wholly or in part, when the side has `posts`; at least the one the pixel
// samples.
struct Span {
    int first;
    int end;
};
Span covered(int at, int pixels, int posts) {
    const int first = static_cast<int>(static_cast<long long>(at) * posts / pixels);
    const int end = static_cast<int>((static_cast<long long>(at + 1) * posts + pixels - 1) / pixels);
    return {std::min(first, posts - 1), std::min(std::max(end, first + 1), posts)};
}

// A sample that stands for several posts shows void where any of them is:
// a picture smaller than the cell must not hide a void.
void markVoids(const dted::ElevationGrid& grid, Samples& s) {
    if (s.width == grid.lines && s.height == grid.points) return;
    // The sample rows covering each point: one, or two where it straddles them.
    std::vector<int> firstRow(grid.points, -1), lastRow(grid.points, -1);
    for (int y = 0; y < s.height; ++y) {
        const Span fromNorth = covered(y, s.height, grid.points);
        for (int n = fromNorth.first; n < fromNorth.end; ++n) {
            const int point = grid.points - 1 - n;
            if (firstRow[point] < 0) firstRow[point] = y;
            lastRow[point] = y;
        }
    }
    for (int x = 0; x < s.width; ++x) {
        const Span lines = covered(x, s.width, grid.lines);
        for (int line = lines.first; line < lines.end; ++line) {
            const short* posts = &grid.posts[static_cast<std::size_t>(line) * grid.points];
            for (int point = 0; point < grid.points; ++point) {
                if (posts[point] != dted::kVoidElevation) continue;
                for (int y = firstRow[point]; y <= lastRow[point]; ++y)
                    s.heights[static_cast<std::size_t>(y) * s.width + x] = dted::kVoidElevation;
            }
        }
    }
}

// Posts run along lines, samples along rows: square tiles keep both the
// posts read and the samples written in cache. `voids`: the cell has void
// posts outside damaged records, which a smaller map must show.
Samples sample(const dted::ElevationGrid& grid, MapSize map, bool voids) {
    const MapSize size{std::min(map.width, grid.lines), std::min(map.height, grid.points)};
    Samples s{size.width, size.height, static_cast<double>(grid.lines) / size.width,
              static_cast<double>(grid.points) / size.height,
              std::vector<short, files::BulkAllocator<short>>(static_cast<std::size_t>(size.width) * size.height)};
    std::vector<int> lineAt(size.width);
    std::vector<int> pointAt(size.height);
    for (int x = 0; x < size.width; ++x) lineAt[x] = postAtPixel(size, grid.lines, grid.points, x, 0).line;
    for (int y = 0; y < size.height; ++y) pointAt[y] = postAtPixel(size, grid.lines, grid.points, 0, y).point;
    for (int left = 0; left < size.width; left += kTile) {
        for (int top = 0; top < size.height; top += kTile) {
            for (int x = left; x < std::min(left + kTile, size.width); ++x) {
                for (int y = top; y < std::min(top + kTile, size.height); ++y) {
                    s.heights[static_cast<std::size_t>(y) * size.width + x] = grid.at(lineAt[x], pointAt[y]);
                }
            }
        }
    }
    if (voids) markVoids(grid, s);
    return s;
}

class Shader {
public:
    Shader(const dted::CellSummary& summary, HeightRange range, const Samples& samples) {
        const double latitude = summary.originLat.value_or(0) + 0.5;
        const double lonTenths = summary.lonIntervalTenths.value_or(30);
        const double latTenths = summary.latIntervalTenths.value_or(30);
        // Metres between neighbouring samples; a slope spans two of them.
        eastScale_ = static_cast<float>(
            1 / (2 * samples.postsAcross * lonTenths / 10 * kMetresPerArcSecond * std::cos(latitude * M_PI / 180)));
        northScale_ = static_cast<float>(1 / (2 * samples.postsDown * latTenths / 10 * kMetresPerArcSecond));
        const int low = range.low;
        const int span = range.high - low;
        for (int i = 0; i < kRampSteps; ++i) ramp_[i] = rampColour(static_cast<double>(i) / (kRampSteps - 1));
        low_ = low;
        rampScale_ = span > 0 ? (kRampSteps - 1.0f) / span : 0;
        flatIndex_ = span > 0 ? 0 : kRampSteps / 2;
    }

    // Row `y` of the samples in colour; `north` and `south` are the rows
    // beside it (the row itself at the map's edges).
    void shadeRow(const short* row, const short* north, const short* south, int width, Rgb* out) const {
        for (int x = 0; x < width; ++x) {
            const short h = row[x];
            if (h == dted::kVoidElevation) {
                out[x] = kVoidColour;
                continue;
            }
            const float east = heightOr(row[std::min(x + 1, width - 1)], h);
            const float west = heightOr(row[std::max(x - 1, 0)], h);
            const float slopeEast = (east - west) * eastScale_;
            const float slopeNorth = (heightOr(north[x], h) - heightOr(south[x], h)) * northScale_;
            const float facing = (-slopeEast * kSunEast - slopeNorth * kSunNorth + kSunUp) /
                                 std::sqrt(slopeEast * slopeEast + slopeNorth * slopeNorth + 1);
            const float f =
                std::min(kLightCeiling, kShadowFloor + (1 - kShadowFloor) * std::max(0.0f, facing) / kSunUp);
            const int index = flatIndex_ + static_cast<int>((h - low_) * rampScale_ + 0.5f);
            const Rgb base = ramp_[std::clamp(index, 0, kRampSteps - 1)];
            auto lit = [f](std::uint8_t c) { return static_cast<std::uint8_t>(std::min(255.0f, c * f)); };
            out[x] = {lit(base.r), lit(base.g), lit(base.b)};
        }
    }

private:
    // A neighbour's height, the sample's own where the neighbour is void.
    static float heightOr(short neighbour, short own) { return neighbour == dted::kVoidElevation ? own : neighbour; }

    float eastScale_;
    float northScale_;
    std::array<Rgb, kRampSteps> ramp_;
    int low_;
    float rampScale_;
    int flatIndex_;
};

HeightRange ownRange(const dted::CellSummary& summary) { return {summary.heights.minimum, summary.heights.maximum}; }

// The legend's layout at scale 1: two rows of text, the ramp and its range
// above, the void and damaged swatches below.
constexpr int kMargin = 4;
constexpr int kRowGap = 4;
constexpr int kSwatch = 9;
constexpr int kSwatchDrop = (kGlyphAscent - kSwatch) / 2 + 1;  // centred on the letters
constexpr int kRampBarWidth = 48;
constexpr int kTextGap = 5;
constexpr int kRowTwo = kMargin + kGlyphHeight + kRowGap;
constexpr int kLegendRows = kRowTwo + kGlyphHeight + kMargin;
// A legend's scale grows by one for every further 500 pixels of map width,
// up to four: text 13 to 52 pixels high.
constexpr int kWidthPerScale = 500;
constexpr int kLargestScale = 4;

int legendScale(int mapWidth) { return std::clamp((mapWidth + kWidthPerScale / 2) / kWidthPerScale, 1, kLargestScale); }

int damagedSwatchX() { return kMargin + kSwatch + kTextGap + textWidth(kVoidWord, 1) + 3 * kTextGap; }

// The legend's own pixels, as wide as its content; the band beyond is
// background.
Image drawLegend(const std::string& range, int scale) {
    const int rowOne = kMargin + kRampBarWidth + kTextGap + textWidth(range, 1);
    const int rowTwo = damagedSwatchX() + kSwatch + kTextGap + textWidth(kDamagedWord, 1);
    Image legend((std::max(rowOne, rowTwo) + kMargin) * scale, kLegendRows * scale);
    legend.fill(0, 0, legend.width, legend.height, kBackground);
    const auto box = [&](int x, int y, int w, int h, Rgb colour) {
        legend.fill(x * scale, y * scale, w * scale, h * scale, colour);
    };
    const auto text = [&](int x, int y, const std::string& words) {
        drawText(legend, x * scale, y * scale, words, kText, scale);
    };
    const int rampWidth = kRampBarWidth * scale;
    for (int x = 0; x < rampWidth; ++x) {
        legend.fill(kMargin * scale + x, (kMargin + kSwatchDrop) * scale, 1, kSwatch * scale,
                    rampColour(static_cast<double>(x) / (rampWidth - 1)));
    }
    text(kMargin + kRampBarWidth + kTextGap, kMargin, range);
    box(kMargin, kRowTwo + kSwatchDrop, kSwatch, kSwatch, kVoidColour);
    text(kMargin + kSwatch + kTextGap, kRowTwo, kVoidWord);
    box(damagedSwatchX(), kRowTwo + kSwatchDrop, kSwatch, kSwatch, kDamagedColour);
    text(damagedSwatchX() + kSwatch + kTextGap, kRowTwo, kDamagedWord);
    return legend;
}

}  // namespace

Rgb rampColour(double t) {
    const double at = std::clamp(t, 0.0, 1.0) * (kRampStops.size() - 1);
    const std::size_t i = std::min(static_cast<std::size_t>(at), kRampStops.size() - 2);
    const double f = at - i;
    auto mix = [f](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(std::lround(a + f * (b - a))); };
    const Rgb a = kRampStops[i];
    const Rgb b = kRampStops[i + 1];
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

std::string rampRangeText(const dted::CellSummary& summary, const std::optional<HeightRange>& range) {
    if (!range && !summary.heights.hasHeights()) return "no heights";
    const HeightRange shown = range.value_or(ownRange(summary));
    return std::to_string(shown.low) + " .. " + std::to_string(shown.high) + " m";
}

int legendHeight(int mapWidth) { return kLegendRows * legendScale(mapWidth); }

MapSize mapSize(int lines, int points, int longerSide) {
    if (longerSide <= 0) return {lines, points};
    auto shorter = [longerSide](int a, int b) {
        return std::max(1, static_cast<int>(std::lround(static_cast<double>(longerSide) * a / b)));
    };
    return lines >= points ? MapSize{longerSide, shorter(points, lines)} : MapSize{shorter(lines, points), longerSide};
}

Post postAtPixel(MapSize map, int lines, int points, int x, int y) {
    const long long line = (2LL * x + 1) * lines / (2LL * map.width);
    const long long fromNorth = (2LL * y + 1) * points / (2LL * map.height);
    return {static_cast<int>(std::min<long long>(line, lines - 1)),
            static_cast<int>(points - 1 - std::min<long long>(fromNorth, points - 1))};
}


struct CellPicture::Parts {
    Parts(const dted::ElevationGrid& grid, const dted::CellSummary& summary, int longerSide,
          std::optional<HeightRange> range, Legend shown)
        : map(mapSize(grid.lines, grid.points, longerSide)),
          legend(shown == Legend::Below ? drawLegend(rampRangeText(summary, range), legendScale(map.width)) : Image()),
          width(std::max(map.width, legend.width)),
          // Voids in damaged records never show: their columns are red.
          samples(sample(grid, map, summary.heights.voidPosts > 0)),
          shader(summary, range.value_or(ownRange(summary)), samples),
          columnAt(map.width),
          damagedAt(map.width),
          shaded(samples.width),
          pixels(width) {
        // A pixel column shows damage where any record it covers is damaged,
        // however many records share it.
        const std::vector<bool>& damaged = summary.damage.damaged;
        for (int x = 0; x < map.width; ++x) {
            columnAt[x] = postAtPixel(map, samples.width, samples.height, x, 0).line;
            const Span lines = covered(x, map.width, grid.lines);
            for (int line = lines.first; line < std::min(lines.end, static_cast<int>(damaged.size())); ++line)
                damagedAt[x] = damagedAt[x] || damaged[line];
        }
    }

    // Each sample row is shaded once, then spread over the pixel rows that
    // show it: one where the map has a pixel per sample, more when enlarged.
    void drawMapRow(int y, Rgb* out) {
        const int row = samples.height - 1 - postAtPixel(map, samples.width, samples.height, 0, y).point;
        if (row != shadedRow) {
            const short* heights = &samples.heights[static_cast<std::size_t>(row) * samples.width];
            const short* north = row > 0 ? heights - samples.width : heights;
            const short* south = row + 1 < samples.height ? heights + samples.width : heights;
            shader.shadeRow(heights, north, south, samples.width, shaded.data());
            shadedRow = row;
        }
        for (int x = 0; x < map.width; ++x) out[x] = damagedAt[x] ? kDamagedColour : shaded[columnAt[x]];
        std::fill(out + map.width, out + width, kBackground);
    }

    const MapSize map;
    const Image legend;  // empty without one
    const int width;
    const Samples samples;
    const Shader shader;
    std::vector<int> columnAt;
    std::vector<bool> damagedAt;
    std::vector<Rgb> shaded;
    int shadedRow = -1;
    std::vector<Rgb> pixels;  // the row being drawn
};

CellPicture::CellPicture(const dted::ElevationGrid& grid, const dted::CellSummary& summary, int longerSide,
                         std::optional<HeightRange> range, Legend legend)
    : parts_(std::make_unique<Parts>(grid, summary, longerSide, range, legend)) {}

CellPicture::~CellPicture() = default;

int CellPicture::width() const { return parts_->width; }

int CellPicture::height() const { return parts_->map.height + parts_->legend.height; }

MapSize CellPicture::map() const { return parts_->map; }

void CellPicture::drawRow(int y, std::uint8_t* rgb) {
    const std::size_t rowBytes = static_cast<std::size_t>(parts_->width) * 3;
    if (y < parts_->map.height) {
        std::vector<Rgb>& row = parts_->pixels;
        parts_->drawMapRow(y, row.data());
        for (std::size_t x = 0; x < row.size(); ++x) {
            rgb[3 * x] = row[x].r;
            rgb[3 * x + 1] = row[x].g;
            rgb[3 * x + 2] = row[x].b;
        }
        return;
    }
    const Image& legend = parts_->legend;
    const std::size_t legendBytes = static_cast<std::size_t>(legend.width) * 3;
    std::copy_n(&legend.rgb[static_cast<std::size_t>(y - parts_->map.height) * legendBytes], legendBytes, rgb);
    for (std::size_t at = legendBytes; at < rowBytes; at += 3) {
        rgb[at] = kBackground.r;
        rgb[at + 1] = kBackground.g;
        rgb[at + 2] = kBackground.b;
    }
}

Picture drawCell(const dted::ElevationGrid& grid, const dted::CellSummary& summary, int longerSide,
                 std::optional<HeightRange> range, Legend legend) {
    CellPicture rows(grid, summary, longerSide, range, legend);
    Picture picture{Image(rows.width(), rows.height()), rows.map()};
    const std::size_t rowBytes = static_cast<std::size_t>(rows.width()) * 3;
    for (int y = 0; y < rows.height(); ++y) rows.drawRow(y, &picture.image.rgb[static_cast<std::size_t>(y) * rowBytes]);
    return picture;
}

}  // namespace view
