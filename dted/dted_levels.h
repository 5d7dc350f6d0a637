// The three DTED levels: how many points a longitude line holds at each, how
// many lines a cell holds in each latitude zone, and how levels relate.
#pragma once

#include <optional>

namespace dted {

constexpr int kLevelCount = 3;
constexpr int kZoneCount = 5;

// Points per longitude line (the latitude interval is the same everywhere).
constexpr int kPointsPerLine[kLevelCount] = {121, 1201, 3601};

// Longitude lines of a standard cell per latitude zone: 0-50, 50-70, 70-75,
// 75-80 and 80-90 degrees; meridians converge toward the poles, so the
// longitude interval grows and the lines thin out.
constexpr int kLinesPerZone[kLevelCount][kZoneCount] = {
    {121, 61, 41, 31, 21},
    {1201, 601, 401, 301, 201},
    {3601, 1801, 1201, 901, 601},
};

// Upper bounds of absolute latitude for each zone, and its range as text.
constexpr int kZoneUpperLatitude[kZoneCount] = {50, 70, 75, 80, 90};

// The zone (0 to 4) of the one-degree band whose southern edge is at
// `south` degrees: the edge nearer the equator decides; -1 past a pole.
constexpr int zoneOfBand(int south) {
    const int nearest = south >= 0 ? south : -(south + 1);
    for (int zone = 0; zone < kZoneCount; ++zone) {
        if (nearest < kZoneUpperLatitude[zone]) return zone;
    }
    return -1;
}

// The zone (0 to 4) of the cell whose southern edge lies at `south` degrees
// (-90 to 89), as zoneOfBand says.
constexpr int zoneOfCell(int south) {
    const int zone = zoneOfBand(south);
    return zone < 0 ? kZoneCount - 1 : zone;
}
static_assert(zoneOfCell(49) == 0 && zoneOfCell(50) == 1 && zoneOfCell(-50) == 0 && zoneOfCell(-51) == 1 &&
              zoneOfCell(89) == 4 && zoneOfCell(-90) == 4);

// Longitude lines of the standard cell of `level` whose southern edge lies at `south`.
constexpr int linesOfCell(int level, int south) { return kLinesPerZone[level][zoneOfCell(south)]; }

// The latitude interval of each level in tenths of an arc-second.
constexpr int kLatIntervalTenths[kLevelCount] = {300, 30, 10};

// The longitude interval of a standard cell of `level` in `zone`, in tenths
// of an arc-second: the latitude interval times the thinning of its lines.
constexpr int lonIntervalTenths(int level, int zone) {
    return kLatIntervalTenths[level] * (kPointsPerLine[level] - 1) / (kLinesPerZone[level][zone] - 1);
}
static_assert(lonIntervalTenths(1, 4) == 180 && lonIntervalTenths(2, 1) == 20 && lonIntervalTenths(0, 2) == 900);

constexpr bool isKnownLevel(int level) { return level >= 0 && level < kLevelCount; }

// How many intervals of the finer level make one of the coarser: 10 between
// Levels 0 and 1, 3 between 1 and 2, 30 between 0 and 2; 1 for equal levels.
constexpr int levelFactor(int a, int b) {
    const int coarse = a < b ? a : b;
    const int fine = a < b ? b : a;
    return (kPointsPerLine[fine] - 1) / (kPointsPerLine[coarse] - 1);
}
static_assert(levelFactor(0, 1) == 10 && levelFactor(1, 2) == 3 && levelFactor(2, 0) == 30);

// A cell fits a level when its lines hold that level's points and it has at
// least two and at most as many lines as a cell at the equator.
constexpr bool countsFitLevel(int level, int lines, int points) {
    return isKnownLevel(level) && points == kPointsPerLine[level] && lines >= 2 && lines <= kPointsPerLine[level];
}

// The level whose counts the cell has, if any.
constexpr std::optional<int> levelOfCounts(int lines, int points) {
    for (int level = 0; level < kLevelCount; ++level) {
        if (countsFitLevel(level, lines, points)) return level;
    }
    return std::nullopt;
}

}  // namespace dted
