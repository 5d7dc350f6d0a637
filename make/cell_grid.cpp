#include "make/cell_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "dted/dted_levels.h"

namespace make {

namespace {

constexpr int kTenthsPerDegree = 36000;
constexpr int kSouthmost = -90;
constexpr int kNorthmost = 89;
constexpr int kWestmost = -180;
constexpr int kEastmost = 179;
constexpr double kRound = 360;
// Footprint edges this close to a whole degree lie on it: rounding in the
// coordinates, not a sliver of the next cell.
constexpr double kOnDegree = 1e-7;
// A source spacing this much coarser than a level's still counts as that level's.
constexpr double kSpacingTolerance = 1.01;

// The cells [first, last] whose inside meets [low, high]: those with
// low < edge + 1 and edge < high.
// Clamped before they become whole numbers: a footprint from a hostile
// geotransform can lie far past anything an int holds.
void cellRange(double low, double high, int least, int most, int& first, int& last) {
    first = static_cast<int>(std::clamp(std::floor(low + kOnDegree), double(least), double(most) + 1));
    last = static_cast<int>(std::clamp(std::ceil(high - kOnDegree) - 1, double(least) - 1, double(most)));
}

}  // namespace

bool operator<(const CellId& a, const CellId& b) { return std::tie(a.west, a.south) < std::tie(b.west, b.south); }

CellGrid cellGrid(int level, CellId cell) {
    CellGrid grid;
    grid.cell = cell;
    grid.level = level;
    grid.lines = dted::linesOfCell(level, cell.south);
    grid.points = dted::kPointsPerLine[level];
    grid.lonIntervalTenths = kTenthsPerDegree / (grid.lines - 1);
    grid.latIntervalTenths = dted::kLatIntervalTenths[level];
    return grid;
}

std::string cellPath(CellId cell, int level) {
    char text[32];
    std::snprintf(text, sizeof text, "%c%03d/%c%02d.dt%d", cell.west < 0 ? 'w' : 'e', std::abs(cell.west),
                  cell.south < 0 ? 's' : 'n', std::abs(cell.south), level);
    return text;
}

std::vector<CellId> cellsMeeting(const Bounds& box) {
    if (!std::isfinite(box.west) || !std::isfinite(box.east) || !std::isfinite(box.south) || !std::isfinite(box.north))
        return {};
    int south = 0, north = 0;
    cellRange(box.south, box.north, kSouthmost, kNorthmost, south, north);
    // A source's longitudes may run past 180° (a GeoTIFF from 0° to 360°,
    // one across the antimeridian from 179° to 181°): the box is taken
    // round the globe, west edge first, and what lies past 180° is the
    // cells west of Greenwich.
    const double turns = std::floor((box.west - kWestmost) / kRound);
    const double west = box.west - turns * kRound;
    const double east = std::min(box.east - turns * kRound, west + kRound);
    std::vector<CellId> cells;
    for (double shift : {0.0, kRound}) {
        int first = 0, last = 0;
        cellRange(west - shift, east - shift, kWestmost, kEastmost, first, last);
        for (int lon = first; lon <= last; ++lon) {
            for (int lat = south; lat <= north; ++lat) cells.push_back({lat, lon});
        }
    }
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return cells;
}

std::vector<CellId> shardOf(const std::vector<CellId>& sorted, int index, int count) {
    std::vector<CellId> shard;
    for (std::size_t i = static_cast<std::size_t>(index); i < sorted.size(); i += static_cast<std::size_t>(count)) {
        shard.push_back(sorted[i]);
    }
    return shard;
}

int finestLevelFor(double spacingArcSeconds) {
    for (int level = dted::kLevelCount - 1; level > 0; --level) {
        const double levelSpacing = dted::kLatIntervalTenths[level] / 10.0;
        if (levelSpacing * kSpacingTolerance >= spacingArcSeconds) return level;
    }
    return 0;
}

}  // namespace make
