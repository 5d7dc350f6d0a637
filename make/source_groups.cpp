#include "make/source_groups.h"

#include <algorithm>

namespace make {

namespace {

// How far past a cell's edges a source still counts as meeting it: a
// source's edge pixel can serve the cell's edge posts.
constexpr double kMeetingMargin = 1.0 / 3600;
constexpr double kArcSecondsPerDegree = 3600;

// A footprint may run past 180° (from 179° to 181°), so a cell meets it
// also a whole turn east or west.
bool meets(const Bounds& footprint, CellId cell) {
    if (footprint.south > cell.south + 1 + kMeetingMargin || footprint.north < cell.south - kMeetingMargin)
        return false;
    for (double west : {cell.west - 360.0, cell.west + 0.0, cell.west + 360.0}) {
        if (footprint.west <= west + 1 + kMeetingMargin && footprint.east >= west - kMeetingMargin) return true;
    }
    return false;
}

// Whether two footprints share more than a strip of `margin` degrees.
bool overlap(const Bounds& a, const Bounds& b, double margin) {
    const double across = std::min(a.east, b.east) - std::max(a.west, b.west);
    const double down = std::min(a.north, b.north) - std::max(a.south, b.south);
    return across > margin && down > margin;
}

bool joins(const PlannedSource& source, const std::vector<const PlannedSource*>& group) {
    return std::all_of(group.begin(), group.end(), [&](const PlannedSource* member) {
        const double margin = std::min(source.spacingArcSeconds, member->spacingArcSeconds) / kArcSecondsPerDegree / 2;
        return member->crs == source.crs && !overlap(member->footprint, source.footprint, margin);
    });
}

}  // namespace

std::vector<SourceGroup> groupsFor(CellId cell, const std::vector<PlannedSource>& sources) {
    std::vector<std::vector<const PlannedSource*>> groups;
    for (const auto& source : sources) {
        if (!meets(source.footprint, cell)) continue;
        if (groups.empty() || !joins(source, groups.back())) groups.emplace_back();
        groups.back().push_back(&source);
    }
    std::vector<SourceGroup> paths;
    for (const auto& group : groups) {
        paths.emplace_back();
        for (const PlannedSource* member : group) paths.back().push_back(member->path);
    }
    return paths;
}

}  // namespace make
