// Which sources are read together for a cell, and in which order. The order
// the user gives is the priority: each post takes its height from the first
// source holding data there, a later source filling only what earlier ones
// leave void, whatever the sources' coordinate systems or resolutions.
#pragma once

#include <string>
#include <vector>

#include "make/cell_grid.h"

namespace make {

struct PlannedSource {
    std::string path;
    std::string crs;
    Bounds footprint;          // degrees of WGS 84 spanned by the pixel centres
    double spacingArcSeconds;  // north-south pixel spacing
};

// Sources in one coordinate system that share no area, read as one mosaic
// so that posts between neighbouring tiles interpolate across the seam.
using SourceGroup = std::vector<std::string>;

// The sources meeting `cell`, in groups to be read one after the other:
// consecutive sources join one group while they share its coordinate system
// and overlap none of its members by more than half a pixel (tiles that
// share an edge row, as SRTM's do, still join); any other source starts
// the next group.
std::vector<SourceGroup> groupsFor(CellId cell, const std::vector<PlannedSource>& sources);

}  // namespace make
