#include "relief_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "bitmap_font.h"
#include "dted_layout.h"

namespace view {

namespace {

constexpr Rgb kBackground{236, 236, 236};
constexpr Rgb kText{20, 20, 20};

// Low ground green, then sand, brown and snow on the heights.
constexpr std::array<Rgb, 5> kRampStops = {Rgb{40, 110, 60}, Rgb{120, 170, 80}, Rgb{230, 215, 130}, Rgb{160, 110, 70},
                                           Rgb{250, 250, 250}};
constexpr int kRampSteps = 256;

Rgb rampColour(double t) {
    const double at = std::clamp(t, 0.0, 1.0) * (kRampStops.size() - 1);
    const std::size_t i = std::min(static_cast<std::size_t>(at), kRampStops.size() - 2);
    const double f = at - i;
    auto mix = [f](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(std::lround(a + f * (b - a))); };
    const Rgb a = kRampStops[i];
    const Rgb b = kRampStops[i + 1];
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

// Sun in the north-west, 45 degrees up: the usual light of relief maps.
constexpr double kSunEast = -0.5;
constexpr double kSunNorth = 0.5;
constexpr double kSunUp = 0.70710678118654752;
constexpr double kMetresPerArcSecond = 30.87;
// Flat ground keeps its ramp colour; slopes turned from the sun darken to a
// quarter, slopes facing it lighten by at most a third.
constexpr double kShadowFloor = 0.25;
constexpr double kLightCeiling = 1.33;

class Shader {
public:
    Shader(const dted::ElevationGrid& grid, const dted::CellSummary& summary, MapSize map)
        : grid_(grid),
          lineStep_(std::max(1, grid.lines / map.width)),
          pointStep_(std::max(1, grid.points / map.height)) {
        const double latitude = summary.originLat.value_or(0) + 0.5;
        const double lonTenths = summary.lonIntervalTenths.value_or(30);
        const double latTenths = summary.latIntervalTenths.value_or(30);
        eastMetresPerPost_ = lonTenths / 10 * kMetresPerArcSecond * std::cos(latitude * M_PI / 180);
        northMetresPerPost_ = latTenths / 10 * kMetresPerArcSecond;
        const int low = summary.heights.minimum;
        const int range = summary.heights.maximum - low;
        for (int i = 0; i < kRampSteps; ++i) ramp_[i] = rampColour(static_cast<double>(i) / (kRampSteps - 1));
        low_ = low;
        rampScale_ = range > 0 ? (kRampSteps - 1.0) / range : 0;
        flatIndex_ = range > 0 ? 0 : kRampSteps / 2;
    }

    Rgb colourAt(int line, int point) const {
        const short h = grid_.at(line, point);
        if (h == dted::kVoidElevation) return kVoidColour;
        const int index = flatIndex_ + static_cast<int>((h - low_) * rampScale_ + 0.5);
        const Rgb base = ramp_[std::clamp(index, 0, kRampSteps - 1)];
        const double f = light(line, point, h);
        auto lit = [f](std::uint8_t c) { return static_cast<std::uint8_t>(std::min(255.0, c * f)); };
        return {lit(base.r), lit(base.g), lit(base.b)};
    }

private:
    // A neighbour's height, the post's own where the neighbour is void.
    double heightOr(int line, int point, short own) const {
        const short h = grid_.at(line, point);
        return h == dted::kVoidElevation ? own : h;
    }

    double light(int line, int point, short h) const {
        const int west = std::max(0, line - lineStep_);
        const int east = std::min(grid_.lines - 1, line + lineStep_);
        const int south = std::max(0, point - pointStep_);
        const int north = std::min(grid_.points - 1, point + pointStep_);
        const double dx = (east - west) * eastMetresPerPost_;
        const double dy = (north - south) * northMetresPerPost_;
        const double slopeEast = dx > 0 ? (heightOr(east, point, h) - heightOr(west, point, h)) / dx : 0;
        const double slopeNorth = dy > 0 ? (heightOr(line, north, h) - heightOr(line, south, h)) / dy : 0;
        const double facing = (-slopeEast * kSunEast - slopeNorth * kSunNorth + kSunUp) /
                              std::sqrt(slopeEast * slopeEast + slopeNorth * slopeNorth + 1);
        const double shade = std::max(0.0, facing) / kSunUp;
        return std::min(kLightCeiling, kShadowFloor + (1 - kShadowFloor) * shade);
    }

    const dted::ElevationGrid& grid_;
    int lineStep_;
    int pointStep_;
    double eastMetresPerPost_;
    double northMetresPerPost_;
    std::array<Rgb, kRampSteps> ramp_;
    int low_;
    double rampScale_;
    int flatIndex_;
};

std::string rangeText(const dted::CellSummary& summary) {
    if (!summary.heights.hasHeights()) return "no heights";
    return std::to_string(summary.heights.minimum) + " .. " + std::to_string(summary.heights.maximum) + " m";
}

constexpr int kMargin = 4;
constexpr int kSwatch = 8;
constexpr int kRampBarWidth = 48;
constexpr int kRowOne = 4;
constexpr int kRowTwo = 15;
constexpr int kTextGap = 4;
const std::string kVoidWord = "void";
const std::string kDamagedWord = "damaged";

int damagedSwatchX() { return kMargin + kSwatch + kTextGap + textWidth(kVoidWord) + 2 * kTextGap; }

void drawLegend(Image& image, int top, const dted::CellSummary& summary) {
    image.fill(0, top, image.width, kLegendHeight, kBackground);
    for (int x = 0; x < kRampBarWidth; ++x) {
        image.fill(kMargin + x, top + kRowOne, 1, kSwatch, rampColour(static_cast<double>(x) / (kRampBarWidth - 1)));
    }
    drawText(image, kMargin + kRampBarWidth + kTextGap, top + kRowOne, rangeText(summary), kText);
    image.fill(kMargin, top + kRowTwo, kSwatch, kSwatch, kVoidColour);
    drawText(image, kMargin + kSwatch + kTextGap, top + kRowTwo, kVoidWord, kText);
    image.fill(damagedSwatchX(), top + kRowTwo, kSwatch, kSwatch, kDamagedColour);
    drawText(image, damagedSwatchX() + kSwatch + kTextGap, top + kRowTwo, kDamagedWord, kText);
}

}  // namespace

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

int legendWidth(const dted::CellSummary& summary) {
    const int rowOne = kMargin + kRampBarWidth + kTextGap + textWidth(rangeText(summary));
    const int rowTwo = damagedSwatchX() + kSwatch + kTextGap + textWidth(kDamagedWord);
    return std::max(rowOne, rowTwo) + kMargin;
}

Picture drawCell(const dted::ElevationGrid& grid, const dted::CellSummary& summary, int longerSide) {
    Picture picture;
    picture.map = mapSize(grid.lines, grid.points, longerSide);
    const MapSize map = picture.map;
    picture.image = Image(std::max(map.width, legendWidth(summary)), map.height + kLegendHeight, kBackground);
    Image& image = picture.image;
    const Shader shader(grid, summary, map);
    const std::vector<bool>& damaged = summary.damage.damaged;
    for (int x = 0; x < map.width; ++x) {
        const int line = postAtPixel(map, grid.lines, grid.points, x, 0).line;
        const bool lineDamaged = line < static_cast<int>(damaged.size()) && damaged[line];
        for (int y = 0; y < map.height; ++y) {
            const int point = postAtPixel(map, grid.lines, grid.points, x, y).point;
            image.put(x, y, lineDamaged ? kDamagedColour : shader.colourAt(line, point));
        }
    }
    drawLegend(image, map.height, summary);
    return picture;
}

}  // namespace view
