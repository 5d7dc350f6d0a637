// DTED heights are above mean sea level as EGM96 models it. Sources measure
// theirs from other surfaces (the WGS 84 ellipsoid, EGM2008, national
// datums), tens of metres apart: this is where such heights become EGM96
// heights, through PROJ and the grids it finds, never by a guess.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "make/cell_grid.h"

namespace make {

// What a source's heights are measured from.
struct VerticalReference {
    enum class Kind { Unnamed, Ellipsoid, Crs };
    Kind kind = Kind::Unnamed;
    std::string crs;   // the vertical coordinate system for Kind::Crs: "EPSG:3855"
    std::string name;  // as messages name it: "EGM2008 height"

    bool egm96() const { return kind == Kind::Crs && crs == "EPSG:5773"; }
    bool egm2008() const { return kind == Kind::Crs && crs == "EPSG:3855"; }
};

// --source-vertical-datum: what the user says the heights are above, for
// sources whose files name nothing or name it wrongly.
enum class SourceVerticalDatum { FromSource, Egm96, Egm2008, Ellipsoid, AsLabelled };

// The reference the heights of a source naming `named` are taken to be above.
VerticalReference effectiveReference(const VerticalReference& named, SourceVerticalDatum said);

// How a source's heights become EGM96 heights.
struct VerticalPlan {
    // A PROJ pipeline from (longitude, latitude, height) in degrees and metres
    // to EGM96 heights; empty when the heights are kept as they are.
    std::string operation;
    bool keptAboveEgm2008 = false;  // --keep-heights: the cell says E08
    std::string refusal;            // why the heights cannot be taken to EGM96
};

VerticalPlan planVertical(const VerticalReference& from, bool keepHeights);

// The metres to add to each post of one cell: PROJ's shift at the nodes of
// a lattice every 2.5 minutes (which holds every node of the EGM96 and
// EGM2008 grids, so that interpolating between them gives PROJ's own
// bilinear values), interpolated at the posts.
class HeightShift {
public:
    // False, with `error`, when PROJ cannot run the operation there.
    bool prepare(const std::string& operation, const CellGrid& grid, std::string& error);
    double at(int line, int point) const;

private:
    static constexpr int kSteps = 24;  // lattice intervals a degree
    std::vector<double> lattice_;      // (kSteps + 1)² shifts, rows south to north
    double linesPerStep_ = 1;
    double pointsPerStep_ = 1;
};

}  // namespace make
