// A cell as a picture: shaded relief over a colour ramp of elevation, north
// up, void posts and damaged records in colours no terrain takes, and a
// legend band below the map.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dted/cell_summary.h"
#include "dted/elevation_grid.h"
#include "view/image.h"

namespace view {

// Saturated magenta and red: the ramp runs from green through sand and
// brown to snow, and shading only darkens or lightens it.
inline constexpr Rgb kVoidColour{255, 0, 255};
inline constexpr Rgb kDamagedColour{255, 0, 0};

// The map's size: one pixel per post, or the longer side `longerSide` pixels
// with the posts' proportions kept.
struct MapSize {
    int width;
    int height;
};
MapSize mapSize(int lines, int points, int longerSide);

// The post a map pixel shows: x runs west to east, y north to south.
struct Post {
    int line;
    int point;
};
Post postAtPixel(MapSize map, int lines, int points, int x, int y);

// Whether the picture carries its legend band below the map. A window that
// draws the legend in its own font takes the map alone.
enum class Legend { Below, None };

// The legend band's height below a map `mapWidth` pixels wide: its text and
// swatches grow with the picture, so that they read alike at any size. A map
// narrower than the legend is padded to its width on the right.
int legendHeight(int mapWidth);

// What the legend shows: the colour ramp from its low end (0) to its high
// end (1), the heights it spans as text, and the words beside the void and
// damaged swatches.
Rgb rampColour(double t);
inline const std::string kVoidWord = "void";
inline const std::string kDamagedWord = "damaged";

// The heights the colour ramp spans, lowest to highest. Without one a
// picture spans its own cell's heights; with one, shared by several
// pictures, a colour means the same height in each.
struct HeightRange {
    int low;
    int high;
};

// The legend's text for the ramp: "-17 .. 1232 m", or "no heights".
std::string rampRangeText(const dted::CellSummary& summary, const std::optional<HeightRange>& range);

struct Picture {
    Image image;
    MapSize map;  // the map's place: the top-left corner of the image
};

// The picture of a cell drawn a row at a time, in memory that does not grow
// with the picture's size, so that a file of any size can be written from
// it. `longerSide` 0 draws one pixel per post. Heights outside `range` take
// the colour of its nearer end. The grid and summary must outlive it.
class CellPicture {
public:
    CellPicture(const dted::ElevationGrid& grid, const dted::CellSummary& summary, int longerSide = 0,
                std::optional<HeightRange> range = std::nullopt, Legend legend = Legend::Below);
    ~CellPicture();
    CellPicture(const CellPicture&) = delete;
    CellPicture& operator=(const CellPicture&) = delete;

    int width() const;
    int height() const;
    MapSize map() const;
    // Row `y` from the top, width() pixels of three bytes each.
    void drawRow(int y, std::uint8_t* rgb);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// The whole picture of a cell in memory, for a window to show.
Picture drawCell(const dted::ElevationGrid& grid, const dted::CellSummary& summary, int longerSide = 0,
                 std::optional<HeightRange> range = std::nullopt, Legend legend = Legend::Below);

}  // namespace view
