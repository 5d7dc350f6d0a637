/*
 * Settles how heights above some vertical reference become EGM96 heights, then works out the
 * metres to add at each post. effectiveReference lets the user's word override the source's, and
 * planVertical turns the result into a plan that keeps the heights, refuses them or carries a PROJ
 * pipeline as text. HeightShift::prepare rebuilds that pipeline in a context of its own, so no
 * PROJ object passes between the two steps, and samples it over the cell. It must succeed before
 * at() is called, since at() only interpolates the lattice it stored.
 */
#include "make/vertical_datum.h"

#include <proj.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace make {

namespace {

// WGS 84 latitude and longitude with EGM96 heights. sourceCrs gives the source the same horizontal
// part, so only the height differs between the two ends.
constexpr const char* kEgm96 = "EPSG:4326+5773";

struct ContextDeleter {
    void operator()(PJ_CONTEXT* context) const { proj_context_destroy(context); }
};
struct ObjectDeleter {
    void operator()(PJ* object) const { proj_destroy(object); }
};
struct ListDeleter {
    void operator()(PJ_OBJ_LIST* list) const { proj_list_destroy(list); }
};
struct FactoryDeleter {
    void operator()(PJ_OPERATION_FACTORY_CONTEXT* factory) const { proj_operation_factory_context_destroy(factory); }
};
using Context = std::unique_ptr<PJ_CONTEXT, ContextDeleter>;

// A context of our own, quiet: PROJ's own words about a missing grid would
// reach the terminal beside the one message that names the file.
Context quietContext() {
    Context context(proj_context_create());
    proj_log_level(context.get(), PJ_LOG_NONE);
    return context;
}
using Object = std::unique_ptr<PJ, ObjectDeleter>;

// The source's heights with WGS 84's latitude and longitude: the horizontal
// part is the cell's own, the vertical one the source's.
std::string sourceCrs(const VerticalReference& from) {
    // Dropping the five characters of "EPSG:" turns "EPSG:3855" into "EPSG:4326+3855".
    // planVertical turns away codes without that prefix before calling this.
    return from.kind == VerticalReference::Kind::Ellipsoid ? "EPSG:4979" : "EPSG:4326+" + from.crs.substr(5);
}

// The first operation PROJ proposes that is not a ballpark (an identity
// taken for want of anything better), with grids PROJ has or, when
// `available` is false, whatever grids it needs.
Object firstExactOperation(PJ_CONTEXT* context, PJ* source, PJ* target, bool available) {
    std::unique_ptr<PJ_OPERATION_FACTORY_CONTEXT, FactoryDeleter> factory(
        proj_create_operation_factory_context(context, nullptr));
    proj_operation_factory_context_set_grid_availability_use(
        context, factory.get(),
        available ? PROJ_GRID_AVAILABILITY_DISCARD_OPERATION_IF_MISSING_GRID : PROJ_GRID_AVAILABILITY_IGNORED);
    // PROJ's strict containment would drop an operation whose area of use covers only part of the
    // area of interest, as a national grid's does.
    proj_operation_factory_context_set_spatial_criterion(context, factory.get(),
                                                         PROJ_SPATIAL_CRITERION_PARTIAL_INTERSECTION);
    std::unique_ptr<PJ_OBJ_LIST, ListDeleter> operations(
        proj_create_operations(context, source, target, factory.get()));
    const int count = operations ? proj_list_get_count(operations.get()) : 0;
    for (int i = 0; i < count; ++i) {
        Object operation(proj_list_get(context, operations.get(), i));
        // PROJ lists its preferred operations first, so the first exact one wins. Without this
        // check a missing grid could pass unnoticed as a shift of zero.
        if (operation && !proj_coordoperation_has_ballpark_transformation(context, operation.get())) return operation;
    }
    return nullptr;
}

// "us_nga_egm08_25.tif", the grids an operation needs that PROJ does not have.
std::string missingGrids(PJ_CONTEXT* context, PJ* operation) {
    // Stays empty for a null operation or when no missing grid has a name; planVertical then words
    // its refusal without one.
    std::string names;
    const int count = operation ? proj_coordoperation_get_grid_used_count(context, operation) : 0;
    for (int i = 0; i < count; ++i) {
        const char *shortName = nullptr, *fullName = nullptr, *package = nullptr, *url = nullptr;
        int direct = 0, open = 0, available = 0;
        proj_coordoperation_get_grid_used(context, operation, i, &shortName, &fullName, &package, &url, &direct, &open,
                                          &available);
        if (available || !shortName) continue;
        names += (names.empty() ? "" : ", ") + std::string(shortName);
    }
    return names;
}

std::string searchPaths() {
    const PJ_INFO info = proj_info();
    return info.searchpath ? info.searchpath : "";
}

}  // namespace

VerticalReference effectiveReference(const VerticalReference& named, SourceVerticalDatum said) {
    switch (said) {
        case SourceVerticalDatum::FromSource:
            return named;
        case SourceVerticalDatum::Egm96:
            return {VerticalReference::Kind::Crs, "EPSG:5773", "EGM96"};
        case SourceVerticalDatum::Egm2008:
            return {VerticalReference::Kind::Crs, "EPSG:3855", "EGM2008"};
        case SourceVerticalDatum::Ellipsoid:
            return {VerticalReference::Kind::Ellipsoid, "", "WGS 84 ellipsoid"};
        case SourceVerticalDatum::AsLabelled:
            // An Unnamed reference, which planVertical leaves unconverted whatever the file says.
            return {};
    }
    return named;
}

// At most one field of the plan is set. A plan with none set means the heights are already EGM96
// or are taken as they stand.
VerticalPlan planVertical(const VerticalReference& from, bool keepHeights) {
    VerticalPlan plan;
    if (from.kind == VerticalReference::Kind::Unnamed || from.egm96()) return plan;
    // Decided before PROJ is asked, so keeping EGM2008 heights needs no grid.
    if (from.egm2008() && keepHeights) {
        plan.keptAboveEgm2008 = true;
        return plan;
    }
    if (from.kind == VerticalReference::Kind::Crs && from.crs.rfind("EPSG:", 0) != 0) {
        plan.refusal = "heights above " + from.name +
                       ", a vertical system without an EPSG code; --source-vertical-datum says what they are above";
        return plan;
    }
    // Declared before the objects made in it, so that it is destroyed after them.
    Context context = quietContext();
    Object source(proj_create(context.get(), sourceCrs(from).c_str()));
    Object target(proj_create(context.get(), kEgm96));
    if (!source || !target) {
        plan.refusal = "heights above " + from.name + ", which PROJ does not know";
        return plan;
    }
    if (Object operation = firstExactOperation(context.get(), source.get(), target.get(), true)) {
        // EPSG:4326 puts latitude first, while prepare passes longitude first; normalising makes
        // the pipeline take longitude, latitude.
        Object normalised(proj_normalize_for_visualization(context.get(), operation.get()));
        const char* text =
            normalised ? proj_as_proj_string(context.get(), normalised.get(), PJ_PROJ_5, nullptr) : nullptr;
        // The text belongs to `normalised`, so it is copied into the plan before that object goes.
        // A null text falls through to the refusal below.
        if (text) {
            plan.operation = text;
            return plan;
        }
    }
    // Asked again with grid availability ignored, only to learn which grid to name in the refusal.
    Object needed = firstExactOperation(context.get(), source.get(), target.get(), false);
    const std::string grids = missingGrids(context.get(), needed.get());
    plan.refusal = "heights above " + from.name + ", and PROJ has no way to EGM96 heights without " +
                   (grids.empty() ? std::string("a grid it lacks") : "the grid " + grids) + " (PROJ looks in " +
                   searchPaths() + ")";
    if (from.egm2008()) plan.refusal += "; --keep-heights keeps them, labelled E08";
    return plan;
}

bool HeightShift::prepare(const std::string& operation, const CellGrid& grid, std::string& error) {
    Context context = quietContext();
    Object pipeline(proj_create(context.get(), operation.c_str()));
    if (!pipeline) {
        error = "PROJ could not set up the vertical transformation";
        return false;
    }
    // 24 intervals need 25 nodes a side, 625 in all, so both edges of the cell have nodes of their
    // own.
    const int side = kSteps + 1;
    std::vector<double> lon, lat, height(static_cast<std::size_t>(side) * side, 0.0);
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            lon.push_back(grid.cell.west + static_cast<double>(i) / kSteps);
            lat.push_back(grid.cell.south + static_cast<double>(j) / kSteps);
        }
    }
    const std::size_t n = height.size();
    // Works in place: every height goes in as 0, so what comes back in `height` is the shift
    // itself.
    proj_trans_generic(pipeline.get(), PJ_FWD, lon.data(), sizeof(double), n, lat.data(), sizeof(double), n,
                       height.data(), sizeof(double), n, nullptr, 0, 0);
    for (const double shift : height) {
        // PROJ marks a point it cannot transform with an infinite value. One such node fails the
        // whole cell, and the members keep what they held before.
        if (!std::isfinite(shift)) {
            error = "PROJ's vertical transformation gives no height in this cell (its grid may not reach it)";
            return false;
        }
    }
    lattice_ = std::move(height);
    // With 1201 lines, 1200 intervals over 24 steps give 50 lines a step.
    linesPerStep_ = static_cast<double>(grid.lines - 1) / kSteps;
    pointsPerStep_ = static_cast<double>(grid.points - 1) / kSteps;
    return true;
}

double HeightShift::at(int line, int point) const {
    const double u = line / linesPerStep_, v = point / pointsPerStep_;
    const int i = std::min(static_cast<int>(u), kSteps - 1), j = std::min(static_cast<int>(v), kSteps - 1);
    const double fu = u - i, fv = v - j;
    // Rows run west to east, so south[1] is the next node east, and the same node one row north
    // lies kSteps + 1 entries on.
    const double* south = &lattice_[static_cast<std::size_t>(j) * (kSteps + 1) + i];
    const double* north = south + kSteps + 1;
    return (1 - fv) * ((1 - fu) * south[0] + fu * south[1]) + fv * ((1 - fu) * north[0] + fu * north[1]);
}

}  // namespace make
