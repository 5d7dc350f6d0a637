// One cell made from the sources that cover it and written as the converter
// writes its cells: a temporary file published whole, or nothing.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "batch/cell_report.h"
#include "dted/producer_fields.h"
#include "make/cell_grid.h"
#include "make/gdal_source.h"
#include "make/resampling.h"
#include "make/source_groups.h"

namespace make {

struct MakeSettings {
    int level = 2;
    Resampling resampling = Resampling::Bilinear;
    SourceReading reading;
    std::string producer;
    int edition = 1;
    std::string verticalDatum = "MSL";
    // For each source whose heights are not above EGM96, the PROJ operation
    // that takes them there.
    std::map<std::string, std::string> heightOperations;
    std::string compilationDate;  // YYMM
    dted::ProducerValues producerValues;
    bool force = false;
    bool sync = false;
};

// Makes `cell` from the groups (a post void in one taken from the next) and
// writes it to `output`. A cell whose inside would hold no data is not
// written and reported empty.
batch::CellReport makeCell(CellId cell, const std::vector<SourceGroup>& groups, const std::string& output,
                           const MakeSettings& settings);

}  // namespace make
