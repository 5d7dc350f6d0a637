// Which 1-degree cells a run makes, where each one's posts lie and where its
// file goes. No GDAL here: plain arithmetic on degrees.
#pragma once

#include <string>
#include <vector>

namespace make {

// A cell by the whole degrees of its south-west corner.
struct CellId {
    int south = 0;  // -90 to 89
    int west = 0;   // -180 to 179
    bool operator==(const CellId& other) const { return south == other.south && west == other.west; }
};

// The sorted order shards count in: by longitude, then latitude.
bool operator<(const CellId& a, const CellId& b);

// A box in degrees, west to east and south to north.
struct Bounds {
    double west = 0;
    double south = 0;
    double east = 0;
    double north = 0;
};

// The posts of a standard cell of `level`: `lines` longitude lines west to
// east, `points` posts on each from south to north, both edges included.
struct CellGrid {
    CellId cell;
    int level = 2;
    int lines = 0;
    int points = 0;
    int lonIntervalTenths = 0;  // tenths of an arc-second
    int latIntervalTenths = 0;

    double lonSpacing() const { return 1.0 / (lines - 1); }
    double latSpacing() const { return 1.0 / (points - 1); }
    double longitudeOf(int line) const { return cell.west + line * lonSpacing(); }
    double latitudeOf(int point) const { return cell.south + point * latSpacing(); }
};

// The grid of the standard cell of `level` at `cell`, with the longitude
// spacing of its latitude zone.
CellGrid cellGrid(int level, CellId cell);

// "e010/n45.dt2", "w122/s01.dt1": longitude folder, latitude file, lower case.
std::string cellPath(CellId cell, int level);

// Every cell with some of its inside (more than its edges) within `box`, in
// sorted order.
std::vector<CellId> cellsMeeting(const Bounds& box);

// The cells whose position in `sorted` is `index` modulo `count`.
std::vector<CellId> shardOf(const std::vector<CellId>& sorted, int index, int count);

// The finest level whose latitude spacing is not finer than `spacingArcSeconds`
// (a 1" source gives Level 2, a 3" one Level 1); Level 0 for coarser sources.
int finestLevelFor(double spacingArcSeconds);

}  // namespace make
