#include "make/make_run.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>

#include "batch/batch_run.h"
#include "batch/exit_codes.h"
#include "batch/terminal_text.h"
#include "make/cell_maker.h"
#include "make/gdal_source.h"
#include "make/source_confinement.h"
#include "make/source_groups.h"

namespace make {

namespace {

struct Inspection {
    std::vector<PlannedSource> sources;
    std::vector<batch::BatchFailure> refusals;
    std::map<std::string, std::string> heightOperations;  // by source
    std::size_t unnamedDatums = 0;                        // sources whose heights are taken as labelled
    bool keptAboveEgm2008 = false;
    bool aboveEgm96 = false;  // some source's heights are (or become) EGM96 heights
};

// What each source's heights are above and how they become EGM96 heights;
// a refusal where they cannot.
void planHeights(const GdalSource& source, const MakeCommand& command, std::map<std::string, VerticalPlan>& plans,
                 Inspection& inspection) {
    const VerticalReference from = effectiveReference(source.vertical(), command.sourceVerticalDatum);
    const std::string key = from.kind == VerticalReference::Kind::Ellipsoid ? "ellipsoid" : from.crs + from.name;
    auto found = plans.find(key);
    if (found == plans.end()) found = plans.emplace(key, planVertical(from, command.keepHeights)).first;
    const VerticalPlan& plan = found->second;
    if (!plan.refusal.empty()) {
        inspection.refusals.push_back(
            {source.path(), "Source heights cannot be taken to EGM96\n" + source.path() + ": " + plan.refusal});
        return;
    }
    if (from.kind == VerticalReference::Kind::Unnamed && command.sourceVerticalDatum == SourceVerticalDatum::FromSource)
        ++inspection.unnamedDatums;
    if (!plan.operation.empty()) inspection.heightOperations[source.path()] = plan.operation;
    if (plan.keptAboveEgm2008) {
        inspection.keptAboveEgm2008 = true;
    } else {
        inspection.aboveEgm96 = true;
    }
}

Inspection inspect(const MakeCommand& command, const SourceReading& reading) {
    Inspection inspection;
    std::map<std::string, VerticalPlan> plans;
    for (const auto& path : command.sources) {
        SourceRefusal refusal;
        if (auto source = GdalSource::open(path, reading, refusal)) {
            const SourceFacts facts = source->facts();
            // Sources whose heights are above different surfaces never
            // form one mosaic: each is taken to EGM96 its own way.
            const std::string crs = source->crs() + "\n" + source->vertical().crs;
            inspection.sources.push_back({path, crs, facts.footprint, facts.spacingArcSeconds});
            planHeights(*source, command, plans, inspection);
        } else {
            inspection.refusals.push_back({path, refusal.message + "\n" + refusal.detail});
        }
    }
    if (inspection.keptAboveEgm2008 && inspection.aboveEgm96) {
        inspection.refusals.push_back(
            {command.sources.front(),
             "Sources' heights are above different surfaces\n--keep-heights keeps EGM2008 "
             "heights, and other sources' heights are above EGM96: one cell cannot say both"});
    }
    return inspection;
}

std::vector<CellId> plannedCells(const MakeCommand& command, const std::vector<PlannedSource>& sources) {
    std::vector<CellId> cells;
    if (command.bounds) {
        cells = cellsMeeting(*command.bounds);
    } else {
        for (const auto& source : sources) {
            for (const CellId& cell : cellsMeeting(source.footprint)) cells.push_back(cell);
        }
    }
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return shardOf(cells, command.shardIndex, command.shardCount);
}

int defaultLevel(const std::vector<PlannedSource>& sources) {
    int level = 0;
    for (const auto& source : sources) level = std::max(level, finestLevelFor(source.spacingArcSeconds));
    return level;
}

// This month as YYMM.
std::string compilationDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[8];
    std::strftime(text, sizeof text, "%y%m", &local);
    return text;
}

// "30 made in dted, 2 skipped, 1 without data, 0 failed", without a line end.
void printSummary(const batch::BatchTally& tally, bool skipping, const std::string& outputFolder) {
    std::cerr << tally.written << " made in " << batch::escapedForTerminal(outputFolder) << ", ";
    if (skipping) std::cerr << tally.skipped << " skipped, ";
    if (tally.empty > 0) std::cerr << tally.empty << " without data, ";
    std::cerr << tally.failed << " failed";
}

// The cells' places under OUTDIR on stdout, for a program that asks first
// what a run would write (the window, about outputs already there). A
// refused source fails the listing as it would fail the run.
int listCells(const batch::BatchPlan& plan) {
    for (const auto& failure : plan.failures) batch::printFailure(failure);
    if (!plan.failures.empty()) return batch::kExitFailure;
    for (const auto& cell : plan.cells) std::cout << cell.relative << '\n';
    return batch::kExitSuccess;
}

}  // namespace

int runMake(const MakeCommand& command) {
    setUpGdal();
    trustSources({command.allowRemoteSources, command.trustVrt});
    // A refused source would leave holes in the mosaic it belongs to, so with
    // any refused nothing is made.
    const SourceReading reading{command.band, command.sourceNoData};
    const Inspection inspection = inspect(command, reading);
    MakeSettings settings;
    settings.level = command.level ? *command.level : defaultLevel(inspection.sources);
    settings.resampling = command.resampling;
    settings.reading = reading;
    settings.producer = command.producer;
    settings.edition = command.edition;
    settings.verticalDatum = inspection.keptAboveEgm2008 ? "E08" : command.verticalDatum;
    settings.heightOperations = inspection.heightOperations;
    settings.compilationDate = command.compilationDate.empty() ? compilationDate() : command.compilationDate;
    settings.producerValues = command.producerValues;
    settings.force = command.force;
    settings.sync = command.sync;

    batch::BatchPlan plan;
    plan.failures = inspection.refusals;
    std::map<std::string, std::pair<CellId, std::vector<SourceGroup>>> cellOfOutput;
    if (plan.failures.empty()) {
        for (const CellId& cell : plannedCells(command, inspection.sources)) {
            const std::string relative = cellPath(cell, settings.level);
            const std::string output = (std::filesystem::path(command.outputFolder) / relative).string();
            plan.cells.push_back({output, output, relative, {}, -1});
            cellOfOutput[output] = {cell, groupsFor(cell, inspection.sources)};
        }
    }
    if (command.listCells) return listCells(plan);
    const batch::BatchTally tally = batch::runBatch(
        plan, {command.jobs, command.skipExisting, command.quiet, command.progressLines, command.sync, {}, true},
        [&](const batch::CellJob& job) {
            const auto& [cell, groups] = cellOfOutput.at(job.output);
            return makeCell(cell, groups, job.output, settings);
        });
    if (inspection.unnamedDatums > 0) {
        std::cerr << inspection.unnamedDatums << (inspection.unnamedDatums == 1 ? " source names" : " sources name")
                  << " no vertical datum: heights taken as above EGM96, labelled " << settings.verticalDatum
                  << " (--source-vertical-datum says otherwise)\n";
    }
    printSummary(tally, command.skipExisting, command.outputFolder);
    const int status = batch::endSummary(tally);
    // A run that made nothing and found nothing wrong would otherwise look
    // like success to a script that goes on to use the cells.
    if (status == batch::kExitSuccess && tally.written == 0 && tally.skipped == 0) {
        std::cerr << (plan.cells.empty() ? "Nothing made: no cell meets the sources"
                                         : "Nothing made: no cell holds source data inside its edges")
                  << '\n';
        return batch::kExitFailure;
    }
    return status;
}

}  // namespace make
