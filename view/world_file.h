// Where a picture lies on the Earth, in the files GIS programs look for
// beside it: a world file (.pgw) with the pixel grid, and GDAL's .aux.xml
// with the coordinate system (WGS 84, the datum of DTED's coordinates).
#pragma once

#include <optional>
#include <string>

#include "dted/cell_summary.h"
#include "files/result.h"
#include "view/relief_picture.h"

namespace view {

// "pics/n45.dt1.png" -> "pics/n45.dt1.pgw" and "pics/n45.dt1.png.aux.xml".
std::string worldFilePath(const std::string& picturePath);
std::string auxXmlPath(const std::string& picturePath);

// The six lines of the world file for a picture whose map (its top-left
// part) shows the whole cell, each pixel the area of the posts it stands
// for, as GDAL reads a cell; nothing when the origin or the intervals
// cannot be read.
std::optional<std::string> worldFileText(const dted::CellSummary& summary, MapSize map);
std::string auxXmlText();

// Both files beside the picture, each written as the picture is: an
// existing one replaced only when `replace`.
files::Result writeWorldFiles(const std::string& picturePath, const dted::CellSummary& summary, MapSize map,
                              bool replace);

}  // namespace view
