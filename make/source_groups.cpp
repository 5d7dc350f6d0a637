#include "make/source_groups.h"

#include <algorithm>

namespace make {

namespace {

constexpr double kArcSecondsPerDegree = 3600;
// How far past a cell's edges a source still counts as meeting it. Its
// pixels within a kernel's reach (cubic's two pixels) of an edge post take
// part in that post: where tiles' pixels are areas with corners on the
// degrees, a post on the seam lies between both tiles' pixel centres, and
// the cells on either side must make it from both alike. Never less than a
// second, the least spacing of a cell's posts.
double meetingMargin(const PlannedSource& source) {
    return std::max(1.0, 2 * source.spacingArcSeconds) / kArcSecondsPerDegree;
}

// A footprint may run past 180° (from 179° to 181°), so a cell meets it
// also a whole turn east or west.
bool meets(const PlannedSource& source, CellId cell) {
    const Bounds& footprint = source.footprint;
    const double margin = meetingMargin(source);
    if (footprint.south > cell.south + 1 + margin || footprint.north < cell.south - margin) return false;
    for (double west : {cell.west - 360.0, cell.west + 0.0, cell.west + 360.0}) {
        if (footprint.west <= west + 1 + margin && footprint.east >= west - margin) return true;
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
        if (!meets(source, cell)) continue;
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
