// The plan of a run split over many machines: written once by
// `harlune-make --plan`, which looks at every source, and read by each
// `--from-plan` shard, which then opens only the sources of its own cells.
//
// JSON Lines, one object a line, in this order:
//   {"harlune_plan":1,"options":[...],"level":2,"compilation_date":"2612",
//    "vertical_datum":"MSL","unnamed_datums":0,"sources":M,"cells":N}
//   {"source":0,"path":"...","size":B,"modified":S,"footprint":[W,S,E,N],
//    "spacing":1.0,"height_operation":"..."}          M of them, 0 to M-1
//   {"cell":"e010/n45","south":45,"west":10,"sources":[[0,3],[7]]}
//                                                      N of them, sorted
// docs/reference.md describes each field.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "files/result.h"
#include "make/cell_grid.h"

namespace make {

struct PlanSource {
    std::string path;  // as the user gave it
    long long size = 0;
    long long modified = 0;  // seconds since 1970
    Bounds footprint;
    double spacingArcSeconds = 0;
    std::string heightOperation;  // the PROJ operation to EGM96; empty: none needed
};

struct PlanCell {
    CellId cell;
    // Indices into the plan's sources, in groups read one after the other
    // (source_groups.h): the order of priority. None for a cell of --bounds
    // that no source meets: it is made, and found empty, as without a plan.
    std::vector<std::vector<std::size_t>> groups;
};

struct RunPlan {
    std::vector<std::string> options;   // those that decide the cells, as given
    int level = 2;                      // as the options give it or the sources' spacing decided
    std::string compilationDate;        // YYMM, fixed when planning so that every shard writes the same
    std::string verticalDatum = "MSL";  // the DSI's label: MSL, E96 or E08
    std::size_t unnamedDatums = 0;      // sources naming no vertical datum, for the run's note
    std::size_t allCells = 0;           // the cells of every shard
    std::string allCellsDigest;         // of every shard's cells, for the journals (read back only)
    std::vector<PlanSource> sources;
    std::vector<PlanCell> cells;  // in sorted order; read for a shard, that shard's only
};

// Writes `plan` to `path` through the safe writer: the whole plan or
// nothing; an existing file is replaced only with `replace`. The safe
// writer's failures.
files::Result writePlan(const std::string& path, const RunPlan& plan, bool replace);

// Reads the plan at `path` in one pass, keeping of its cells only those
// whose place in the sorted list is `shard` modulo `shards`. Fails,
// naming the file (and the line) with why, where the file cannot be read or
// is not a whole plan as writePlan writes it: a line that is not one of its
// objects, sources or cells out of order or not as many as it says, cells
// out of the grid or naming sources it does not hold. The options are not
// looked into here: parseDecidingArguments does.
files::Result readPlan(const std::string& path, int shard, int shards, RunPlan& plan);

}  // namespace make
