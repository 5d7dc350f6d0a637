// What harlune-make is asked to do, read from its arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dted/producer_fields.h"
#include "make/cell_grid.h"
#include "make/resampling.h"
#include "make/vertical_datum.h"

namespace make {

enum class MakeForm { Help, Version, Run };

struct MakeCommand {
    MakeForm form = MakeForm::Run;
    std::vector<std::string> sources;
    std::string outputFolder;              // -o
    std::optional<int> level;              // --level; none: from the sources' spacing
    std::optional<Bounds> bounds;          // --bounds, whole degrees
    Resampling resampling = Resampling::Bilinear;
    std::string producer;                  // --producer, up to 8 characters
    int edition = 1;                       // --edition, 1 to 99
    std::string compilationDate;           // --compilation-date YYMM; empty: this month
    dted::ProducerValues producerValues;   // --security, --handling, the accuracies...
    std::string verticalDatum = "MSL";     // --vertical-datum, MSL or E96
    SourceVerticalDatum sourceVerticalDatum = SourceVerticalDatum::FromSource;  // --source-vertical-datum
    bool keepHeights = false;              // --keep-heights: EGM2008 heights kept, labelled E08
    int band = 0;                          // --band; 0: the source must have one band
    std::optional<double> sourceNoData;    // --source-nodata: a value to take as void
    int jobs = 0;                          // -j; 0 means one per core
    bool force = false;
    bool skipExisting = false;
    bool sync = false;
    bool quiet = false;
    bool progressLines = false;
    bool allowRemoteSources = false;       // --allow-remote-sources
    bool trustVrt = false;                 // --trust-vrt
    bool listCells = false;                // --list-cells: name the cells, make none
    int shardIndex = 0;                    // --shard K/N
    int shardCount = 1;
    bool sharded = false;      // --shard given, even 0/1: the run keeps a journal
    std::string planFile;      // --plan: write the plan there, make nothing
    std::string fromPlan;      // --from-plan: the cells, sources and options planned
    std::string statusFolder;  // --status: sum the journals of this output folder
    // The options that decide what the cells hold, as given (values
    // included): what a plan keeps and its shards may not give again.
    std::vector<std::string> decidingArguments;
    std::vector<std::string> otherOptions;  // every other option's name, -o, -j, --force... (not --status)
    std::string usageError;                // why the arguments make no sense; empty when they do
};

MakeCommand parseMakeCommand(int argc, const char* const* argv);

// The options a plan keeps, read back as the command line reads them: a
// usage error where one does not parse or is no option that decides cells.
MakeCommand parseDecidingArguments(const std::vector<std::string>& arguments);

const char* makeUsageText();

}  // namespace make
