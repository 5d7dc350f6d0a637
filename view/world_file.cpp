/*
 * Derives a picture's pixel grid from the cell's origin, intervals and post counts, and writes it
 * next to the picture along with a fixed coordinate system text. The grid is computed before any
 * file is opened, so a cell without a readable origin or interval fails with nothing written. Both
 * texts go through the same open, append and publish steps, which stop at the first failure.
 */
#include "view/world_file.h"

#include <cstdio>

#include "dted/messages.h"
#include "files/messages.h"
#include "files/safe_writer.h"

namespace view {

namespace {

// Intervals are in tenths of an arc second, so 30 becomes 30 / 36000 = 0.000833 degrees.
constexpr double kTenthsPerDegree = 36000.0;

const char* const kWgs84 =
    "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,AUTHORITY[\"EPSG\",\"7030\"]],"
    "AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],UNIT[\"degree\","
    "0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]],AXIS[\"Latitude\",NORTH],AXIS[\"Longitude\",EAST],"
    "AUTHORITY[\"EPSG\",\"4326\"]]";

// Cuts at the last dot, whatever the extension; a dot before the last slash belongs to a
// directory, so "out.d/n45" stays whole.
std::string withoutPngExtension(const std::string& path) {
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

files::Result writeText(const std::string& path, const std::string& text, bool replace) {
    files::SafeWriter output(path,
                             {replace ? files::ReplacePolicy::Replace : files::ReplacePolicy::KeepExisting, false});
    files::Result result = output.open();
    if (result.ok) result = output.append(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    if (result.ok) result = output.publish();
    return result;
}

}  // namespace

std::string worldFilePath(const std::string& picturePath) { return withoutPngExtension(picturePath) + ".pgw"; }

std::string auxXmlPath(const std::string& picturePath) { return picturePath + ".aux.xml"; }

std::optional<std::string> worldFileText(const dted::CellSummary& s, MapSize map) {
    if (!s.originLat || !s.originLon || !s.lonIntervalTenths || !s.latIntervalTenths || map.width <= 0 ||
        map.height <= 0) {
        return std::nullopt;
    }
    const double lonStep = *s.lonIntervalTenths / kTenthsPerDegree;
    const double latStep = *s.latIntervalTenths / kTenthsPerDegree;
    // The posts' areas run half an interval past the outer posts.
    const double west = *s.originLon - lonStep / 2;
    // The origin is the southernmost post: 1201 points 3 arc seconds apart from 45 put the top
    // edge at 46.000417.
    const double north = *s.originLat + (s.points - 1) * latStep + latStep / 2;
    const double pixelWidth = s.lines * lonStep / map.width;
    const double pixelHeight = s.points * latStep / map.height;
    char text[256];
    // The height is negative because rows run southward, and the last two values are the centre of
    // the top-left pixel, not its corner.
    std::snprintf(text, sizeof text, "%.12f\n0\n0\n%.12f\n%.12f\n%.12f\n", pixelWidth, -pixelHeight,
                  west + pixelWidth / 2, north - pixelHeight / 2);
    return std::string(text);
}

std::string auxXmlText() { return std::string("<PAMDataset>\n  <SRS>") + kWgs84 + "</SRS>\n</PAMDataset>\n"; }

files::Result writeWorldFiles(const std::string& picturePath, const dted::CellSummary& summary, MapSize map,
                              bool replace) {
    const std::optional<std::string> world = worldFileText(summary, map);
    if (!world) {
        return files::Result::failure(files::text::kCouldNotWrite,
                                      worldFilePath(picturePath) + ": the cell's origin or intervals cannot be read");
    }
    files::Result result = writeText(worldFilePath(picturePath), *world, replace);
    // Attempted only once the world file is published.
    if (result.ok) result = writeText(auxXmlPath(picturePath), auxXmlText(), replace);
    return result;
}

}  // namespace view
