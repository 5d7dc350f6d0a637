/*
 * Builds an artificial cell in memory: the header is composed from the cell's numbers and split
 * into the header store, then a terrain formula supplies the heights line by line, and each line
 * becomes a record in the data area. The intervals come from the level's tables where the cell
 * matches a known level, and from the line and point counts otherwise.
 */
#include "dted/synthetic_cell.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dted/dted_levels.h"
#include "dted/header_store.h"
#include "dted/made_cell.h"

namespace dted {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kTenthsPerDegree = 36000;
constexpr int kLargestInterval = 9999;

// One degree spread over the posts, in tenths of an arc-second, kept a
// multiple of 3 so that every made-up Level 1 cell converts.
int intervalFor(int posts) {
    // For 1201 posts this is 36000 / 1200 = 30; 1100 posts give 32, lowered to 30. A single post
    // has no spacing to divide by and takes the cap, 9999, itself a multiple of 3.
    int interval = posts > 1 ? kTenthsPerDegree / (posts - 1) : kLargestInterval;
    if (interval > kLargestInterval) interval = kLargestInterval;
    return interval - interval % 3;
}

// A cell with a known level's points carries its level's and zone's
// intervals whatever its count of lines, as a producer's partial cell would.
bool hasLevelIntervals(const SyntheticCell& cell) {
    const int level = cell.level - '0';
    // The level must pass first, since it then indexes kPointsPerLine.
    return isKnownLevel(level) && zoneOfBand(cell.originLatDegrees) >= 0 && cell.latPoints == kPointsPerLine[level];
}

int lonIntervalOf(const SyntheticCell& cell) {
    if (!hasLevelIntervals(cell)) return intervalFor(cell.lonLines);
    return lonIntervalTenths(cell.level - '0', zoneOfBand(cell.originLatDegrees));
}

int latIntervalOf(const SyntheticCell& cell) {
    return hasLevelIntervals(cell) ? kLatIntervalTenths[cell.level - '0'] : intervalFor(cell.latPoints);
}

void fillHeader(const SyntheticCell& cell) {
    MadeCellHeader made;
    made.level = cell.level - '0';
    made.south = cell.originLatDegrees;
    made.west = cell.originLonDegrees;
    made.lines = cell.lonLines;
    made.points = cell.latPoints;
    made.lonIntervalTenths = lonIntervalOf(cell);
    made.latIntervalTenths = latIntervalOf(cell);
    made.producer = "HARLUNE";
    made.compilationDate = "2612";
    unsigned char header[kHeaderLength];
    writeMadeCellHeader(made, header);
    for (const auto& f : kHeaderFields) std::memcpy(f.store, header + f.offset, f.width);
    const char digitizing[] = "SYNTHETIC";
    // Written after the loop, so the copied header fields cannot overwrite it; the text's
    // terminator is left out.
    std::memcpy(cDSIDIGISYS, digitizing, sizeof digitizing - 1);
}

double fraction(int index, int count) { return count > 1 ? static_cast<double>(index) / (count - 1) : 0.0; }

}  // namespace

int level1LinesAt(int originLatDegrees) { return linesOfCell(1, originLatDegrees); }

short syntheticElevation(const SyntheticCell& cell, int line, int point) {
    const double x = fraction(line, cell.lonLines);
    const double y = fraction(point, cell.latPoints);
    if (cell.voidPatch && x >= 0.40 && x <= 0.45 && y >= 0.60 && y <= 0.66) return kVoidElevation;
    // Stays between -700 and 900 for posts inside the cell, so the rounded value fits a short.
    const double height =
        300.0 + 500.0 * std::sin(2 * kPi * x) * std::cos(2 * kPi * y) + 100.0 * std::sin(9 * x + 4 * y) - 400.0 * y;
    return static_cast<short>(std::lround(height));
}

void fillSyntheticCell(const SyntheticCell& cell) {
    fillHeader(cell);
    const std::size_t length = recordLength(static_cast<std::size_t>(cell.latPoints));
    std::vector<short> heights(static_cast<std::size_t>(cell.latPoints));
    for (int line = 0; line < cell.lonLines; ++line) {
        for (int point = 0; point < cell.latPoints; ++point) heights[point] = syntheticElevation(cell, line, point);
        writeMadeRecord(line, heights.data(), cell.latPoints, cDATASET + static_cast<std::size_t>(line) * length);
    }
    DATASETLENGTH = static_cast<int>(dataAreaLength(cell.lonLines, cell.latPoints));
}

}  // namespace dted
