/*
 * Carries out a MakeCommand and gives the exit status: it sums journals, writes a plan, makes
 * cells from a plan, or looks at the sources and makes or lists their cells. A run from a plan and
 * a direct run each prepare a CellsToMake and a MakeSettings, then meet in makeCells, which runs
 * the batch and reports on it. GDAL is set up and trustSources called before a source is opened.
 * Failures found beforehand travel along as BatchFailures, and a single one is enough for no cell
 * to be made.
 */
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
#include "make/journal_status.h"
#include "make/plan_file.h"
#include "make/shard_journal.h"
#include "make/source_confinement.h"
#include "make/source_groups.h"

namespace make {

namespace {

// --status: the journals cannot be summed (none, damaged, of two runs).
constexpr int kExitStatusUnknown = 3;

// 24113 as "24,113".
std::string withThousands(std::size_t number) {
    std::string digits = std::to_string(number);
    // at is where the next comma goes, counted from the left but moving leftwards, so commas
    // already put in do not shift it. For 1234567 it goes in at 4 and then at 1, giving 1,234,567;
    // with three digits or fewer the loop does not run.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

// What one look at the sources has found. A source that opens but whose heights are refused stands
// in both sources and refusals, so the sources are fit for use only when refusals is empty.
struct Inspection {
    std::vector<PlannedSource> sources;
    std::vector<batch::BatchFailure> refusals;
    // A source whose plan names no operation has no entry here, so a missing path means there is
    // none to apply.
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
    // Sources with the same reference share one plan, so planVertical runs once for each reference
    // and not once for each source. keepHeights is not part of the key because it is the same for
    // the whole run.
    const std::string key = from.kind == VerticalReference::Kind::Ellipsoid ? "ellipsoid" : from.crs + from.name;
    auto found = plans.find(key);
    if (found == plans.end()) found = plans.emplace(key, planVertical(from, command.keepHeights)).first;
    const VerticalPlan& plan = found->second;
    // The refusal is kept with the shared plan but reported for each source it touches, under that
    // source's own path. The text up to the line break is the headline and the rest the detail.
    if (!plan.refusal.empty()) {
        inspection.refusals.push_back(
            {source.path(), "Source heights cannot be taken to EGM96\n" + source.path() + ": " + plan.refusal});
        return;
    }
    // Counted only while the command says nothing about the sources' heights. Once
    // --source-vertical-datum is given the user has answered the question, and the note at the end
    // of the run would be out of place.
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
        // A refusal does not end the loop, so one run reports the refused sources together rather
        // than one at a time.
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
    // This can be known only after the last source. The vertical datum label is one setting for
    // the whole run, so with one source kept above EGM2008 and another above EGM96 no label would
    // be true of both. The refusal is put under the first source because a failure needs a path.
    if (inspection.keptAboveEgm2008 && inspection.aboveEgm96) {
        inspection.refusals.push_back(
            {command.sources.front(),
             "Sources' heights are above different surfaces\n--keep-heights keeps EGM2008 "
             "heights, and other sources' heights are above EGM96: one cell cannot say both"});
    }
    return inspection;
}

// Every cell of the run, of every shard, in sorted order.
std::vector<CellId> allCells(const MakeCommand& command, const std::vector<PlannedSource>& sources) {
    std::vector<CellId> cells;
    // With --bounds the box alone decides, so cells that no source touches are in the list as
    // well. Otherwise the sources' footprints decide.
    if (command.bounds) {
        cells = cellsMeeting(*command.bounds);
    } else {
        for (const auto& source : sources) {
            for (const CellId& cell : cellsMeeting(source.footprint)) cells.push_back(cell);
        }
    }
    // Neighbouring sources often meet the same cell, and unique removes only equal entries that
    // stand side by side, hence the sort first. The order matters beyond that: each shard works
    // out this list for itself and picks cells by their place in it, so the runs have to agree on
    // it.
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return cells;
}

int defaultLevel(const std::vector<PlannedSource>& sources) {
    int level = 0;
    // The finest source decides: with one source fit for level 2 and another for level 1 the
    // result is 2. Without sources it stays 0.
    for (const auto& source : sources) level = std::max(level, finestLevelFor(source.spacingArcSeconds));
    return level;
}

// This month as YYMM.
std::string compilationDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The month is that of the local time zone, so runs near a month's end can differ. A plan
    // stores the date, which gives its shards the same one.
    localtime_r(&now, &local);
    char text[8];
    std::strftime(text, sizeof text, "%y%m", &local);
    return text;
}

// "30 made in dted, 2 skipped, 1 without data, 0 failed", without a line end.
void printSummary(const batch::BatchTally& tally, bool skipping, const std::string& outputFolder) {
    std::cerr << tally.written << " made in " << batch::escapedForTerminal(outputFolder) << ", ";
    // The skipped count is shown whenever --skip-existing was given, even as 0, while cells
    // without data are mentioned only when there are some.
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
    // An empty list is still a success here, unlike a making run that makes nothing.
    return batch::kExitSuccess;
}

// What a run makes: its cells with the sources of each, the failures
// found before any cell, and what its journal says of the run.
struct CellsToMake {
    // These may be filled although there are failures, as in a run from a plan with changed
    // sources; makeCells then leaves them alone.
    std::vector<std::pair<CellId, std::vector<SourceGroup>>> cells;
    std::vector<batch::BatchFailure> failures;
    std::size_t unnamedDatums = 0;
    JournalRun run;
};

// Appends each cell's outcome to the shard's journal, the cell named by its
// place under OUTDIR.
void record(ShardJournal& journal, const batch::CellJob& cell, const batch::CellReport& report) {
    const std::string& relative = cell.relative;
    // Exactly one event is written for a report, the first that fits. A report that is neither
    // written, skipped nor empty counts as failed, and just that event carries the report's text.
    if (report.written) {
        journal.record(relative, "made");
    } else if (report.skipped) {
        journal.record(relative, "skipped");
    } else if (report.empty) {
        journal.record(relative, "empty");
    } else {
        journal.record(relative, "failed", report.text);
    }
}

int makeCells(const MakeCommand& command, const MakeSettings& settings, const CellsToMake& toMake) {
    batch::BatchPlan plan;
    plan.failures = toMake.failures;
    // The batch hands back a job that knows its output path but not its cell, so this leads from
    // the path to the place in toMake.cells.
    std::map<std::string, std::size_t> cellOfOutput;
    // With a failure the plan gets no cells, so what follows reports the failures and makes
    // nothing.
    if (plan.failures.empty()) {
        for (std::size_t i = 0; i < toMake.cells.size(); ++i) {
            const std::string relative = cellPath(toMake.cells[i].first, settings.level);
            const std::string output = (std::filesystem::path(command.outputFolder) / relative).string();
            plan.cells.push_back({output, output, relative, {}, -1});
            cellOfOutput[output] = i;
        }
    }
    // Listing ends before the journal is opened, so asking what a run would write leaves no trace
    // in the output folder.
    if (command.listCells) return listCells(plan);
    // Declared before the batch settings because their finished callback holds a reference to it;
    // it has to live until runBatch returns.
    ShardJournal journal;
    batch::BatchSettings batchSettings{
        command.jobs, command.skipExisting, command.quiet, command.progressLines, command.sync, {}, true};
    // A run from a plan keeps a journal even without --shard. It is opened before the first cell,
    // so a journal that cannot be written stops the run while nothing has been made.
    if (command.sharded || !command.fromPlan.empty()) {
        if (const files::Result opened = journal.open(command.outputFolder, toMake.run); !opened.ok) {
            batch::printFailure({command.outputFolder, opened.text()});
            return batch::kExitFailure;
        }
        batchSettings.finished = [&](const batch::CellJob& cell, const batch::CellReport& report) {
            record(journal, cell, report);
        };
    }
    // Cells may be made several at once, so this function just reads toMake, settings and the map.
    // Anything it changed there would be shared between the cells in progress.
    const batch::BatchTally tally = batch::runBatch(plan, batchSettings, [&](const batch::CellJob& job) {
        const auto& [cell, groups] = toMake.cells[cellOfOutput.at(job.output)];
        return makeCell(cell, groups, job.output, settings);
    });
    if (toMake.unnamedDatums > 0) {
        std::cerr << toMake.unnamedDatums << (toMake.unnamedDatums == 1 ? " source names" : " sources name")
                  << " no vertical datum: heights taken as above EGM96, labelled " << settings.verticalDatum
                  << " (--source-vertical-datum says otherwise)\n";
    }
    // A journal that fails halfway does not stop the cells: its failure is kept and reported here
    // after the batch.
    if (!journal.failure().ok) batch::printFailure({command.outputFolder, journal.failure().text()});
    printSummary(tally, command.skipExisting, command.outputFolder);
    const int status = batch::endSummary(tally);
    // The run counts as failed even if its cells were made, because events missing from the
    // journal would make --status count finished cells as still to go.
    if (!journal.failure().ok) return batch::kExitFailure;
    // A run that made nothing and found nothing wrong would otherwise look
    // like success to a script that goes on to use the cells.
    if (status == batch::kExitSuccess && tally.written == 0 && tally.skipped == 0) {
        // The two messages tell apart a run that had no cells from one whose cells all turned out
        // to be without data. Skipped cells count as success, so repeating a finished run with
        // --skip-existing does not come here.
        std::cerr << (plan.cells.empty() ? "Nothing made: no cell meets the sources"
                                         : "Nothing made: no cell holds source data inside its edges")
                  << '\n';
        return batch::kExitFailure;
    }
    return status;
}

// The level and the vertical datum are passed apart from the command, since they may come from the
// sources or from a plan. heightOperations is left empty here for the caller to fill.
MakeSettings settingsFor(const MakeCommand& command, int level, const std::string& verticalDatum) {
    MakeSettings settings;
    settings.level = level;
    settings.resampling = command.resampling;
    settings.reading = {command.band, command.sourceNoData};
    settings.producer = command.producer;
    settings.edition = command.edition;
    settings.verticalDatum = verticalDatum;
    // The clock is read only when no date is given; runFromPlan puts the plan's date into the
    // command first.
    settings.compilationDate = command.compilationDate.empty() ? compilationDate() : command.compilationDate;
    settings.producerValues = command.producerValues;
    settings.force = command.force;
    settings.sync = command.sync;
    return settings;
}

// shardCells counts this shard's cells, while allCells and the digest describe the whole run and
// so are the same in each of its shards.
JournalRun journalRun(const MakeCommand& command, std::size_t shardCells, std::size_t allCells,
                      const std::string& digest) {
    return {command.shardIndex, command.shardCount, shardCells, allCells, digest};
}

// "Planned 120 cells from 40 sources in PLAN", or the refusals.
int writePlanOf(const MakeCommand& command, const Inspection& inspection, const MakeSettings& settings) {
    for (const auto& failure : inspection.refusals) batch::printFailure(failure);
    // A plan is written whole or not at all: one refused source would leave holes in its cells.
    if (!inspection.refusals.empty()) {
        std::cerr << "No plan written: " << inspection.refusals.size()
                  << (inspection.refusals.size() == 1 ? " source refused\n" : " sources refused\n");
        return batch::kExitFailure;
    }
    RunPlan plan;
    plan.options = command.decidingArguments;
    // Level, date and datum are stored as worked out, beside the options as given. A shard could
    // otherwise find the level only by opening the sources again, and the date could change
    // between runs.
    plan.level = settings.level;
    plan.compilationDate = settings.compilationDate;
    plan.verticalDatum = settings.verticalDatum;
    plan.unnamedDatums = inspection.unnamedDatums;
    std::map<std::string, std::size_t> indexOf;
    for (const auto& source : inspection.sources) {
        const SourceStamp stamp = stampOf(source.path);
        const auto operation = inspection.heightOperations.find(source.path);
        // Taken before push_back, so the size is the index this source is about to get. For a
        // source given twice emplace keeps the first index.
        indexOf.emplace(source.path, plan.sources.size());
        plan.sources.push_back({source.path, stamp.size, stamp.modified, source.footprint, source.spacingArcSeconds,
                                operation == inspection.heightOperations.end() ? "" : operation->second});
    }
    for (const CellId& cell : allCells(command, inspection.sources)) {
        PlanCell planned{cell, {}};
        for (const auto& group : groupsFor(cell, inspection.sources)) {
            planned.groups.emplace_back();
            // The cells name their sources by index into plan.sources. at() finds each path
            // because the groups are built from the same sources as the map.
            for (const auto& path : group) planned.groups.back().push_back(indexOf.at(path));
        }
        plan.cells.push_back(std::move(planned));
    }
    // Checked before the file is written, so an empty plan does not replace an existing one under
    // --force.
    if (plan.cells.empty()) {
        std::cerr << "Nothing planned: no cell meets the sources\n";
        return batch::kExitFailure;
    }
    if (const files::Result written = writePlan(command.planFile, plan, command.force); !written.ok) {
        batch::printFailure({command.planFile, written.text()});
        return batch::kExitFailure;
    }
    std::cerr << "Planned " << plan.cells.size() << (plan.cells.size() == 1 ? " cell" : " cells") << " from "
              << plan.sources.size() << (plan.sources.size() == 1 ? " source" : " sources") << " in "
              << batch::escapedForTerminal(command.planFile) << '\n';
    return batch::kExitSuccess;
}

// A source of the shard's cells whose size or time is not the plan's.
std::vector<batch::BatchFailure> changedSources(const RunPlan& plan) {
    std::vector<bool> needed(plan.sources.size());
    for (const auto& cell : plan.cells) {
        for (const auto& group : cell.groups) {
            for (std::size_t index : group) needed[index] = true;
        }
    }
    std::vector<batch::BatchFailure> changed;
    for (std::size_t i = 0; i < plan.sources.size(); ++i) {
        // A source that no cell of this shard uses is not looked at, so it may be absent where the
        // shard runs.
        if (!needed[i]) continue;
        const PlanSource& source = plan.sources[i];
        const SourceStamp now = stampOf(source.path);
        // Size and time both have to match exactly; a file copied again with a new time counts as
        // changed even if its bytes are the same.
        if (now == SourceStamp{source.size, source.modified}) continue;
        const std::string then = std::to_string(source.size) + " bytes modified at " + std::to_string(source.modified);
        changed.push_back({source.path, "Source changed since planning\n" + source.path + ": " + then + " then, " +
                                            (now.size < 0 ? "gone now"
                                                          : std::to_string(now.size) + " bytes modified at " +
                                                                std::to_string(now.modified) + " now") +
                                            "; plan again"});
    }
    return changed;
}

int runFromPlan(const MakeCommand& command) {
    RunPlan plan;
    if (const files::Result read = readPlan(command.fromPlan, command.shardIndex, command.shardCount, plan); !read.ok) {
        batch::printFailure({command.fromPlan, read.text()});
        return batch::kExitFailure;
    }
    // planned holds what decides the cells, read from the plan, while command keeps what belongs
    // to this run. The two are kept apart to the end of the function.
    MakeCommand planned = parseDecidingArguments(plan.options);
    if (!planned.usageError.empty()) {
        batch::printFailure(
            {command.fromPlan, "Plan cannot be used\n" + command.fromPlan + ": its options: " + planned.usageError});
        return batch::kExitFailure;
    }
    // Trust comes from the plan because --allow-remote-sources and --trust-vrt count as deciding
    // options and are refused beside --from-plan.
    trustSources({planned.allowRemoteSources, planned.trustVrt});
    planned.compilationDate = plan.compilationDate;
    // --force and --sync say how cells are written and not what they hold, so they come from this
    // run's command line.
    planned.force = command.force;
    planned.sync = command.sync;
    MakeSettings settings = settingsFor(planned, plan.level, plan.verticalDatum);
    CellsToMake toMake;
    toMake.failures = changedSources(plan);
    toMake.unnamedDatums = plan.unnamedDatums;
    toMake.run = journalRun(command, plan.cells.size(), plan.allCells, plan.allCellsDigest);
    for (const auto& cell : plan.cells) {
        std::vector<SourceGroup> groups;
        for (const auto& group : cell.groups) {
            groups.emplace_back();
            for (std::size_t index : group) {
                const PlanSource& source = plan.sources[index];
                groups.back().push_back(source.path);
                // The operation found when planning is used as it stands, so the sources' vertical
                // references are not worked out again.
                if (!source.heightOperation.empty()) settings.heightOperations[source.path] = source.heightOperation;
            }
        }
        toMake.cells.emplace_back(cell.cell, std::move(groups));
    }
    // command is passed and not planned, since the output folder, the jobs, the shard and
    // --skip-existing are known only to the former.
    return makeCells(command, settings, toMake);
}

int printStatus(const std::string& outputFolder) {
    const JournalSum sum = sumJournals(outputFolder);
    if (!sum.problem.empty()) {
        std::cerr << "Journals cannot be summed\n    " << batch::escapedForTerminal(sum.problem) << '\n';
        return kExitStatusUnknown;
    }
    std::cout << withThousands(sum.made) << " made, " << withThousands(sum.empty) << " without data, "
              << withThousands(sum.failed) << " failed, "
              << (sum.toGo ? withThousands(*sum.toGo) : std::string("unknown number")) << " to go\n";
    for (const auto& [cell, reason] : sum.failures) {
        std::string line = reason;
        // A reason can span several lines, a headline and its detail; joined with spaces it gives
        // one line for each failed cell.
        std::replace(line.begin(), line.end(), '\n', ' ');
        std::cout << batch::escapedForTerminal(cell) << ": " << batch::escapedForTerminal(line) << '\n';
    }
    // The counts are printed even where the number to go is unknown, but the status then says so,
    // as a script could not tell whether the run is finished.
    if (!sum.toGo) return kExitStatusUnknown;
    return sum.failed == 0 && *sum.toGo == 0 ? batch::kExitSuccess : batch::kExitFailure;
}

}  // namespace

int runMake(const MakeCommand& command) {
    // Summing journals reads no raster, so it is done before GDAL is set up.
    if (!command.statusFolder.empty()) return printStatus(command.statusFolder);
    setUpGdal();
    if (!command.fromPlan.empty()) return runFromPlan(command);
    trustSources({command.allowRemoteSources, command.trustVrt});
    // A refused source would leave holes in the mosaic it belongs to, so with
    // any refused nothing is made.
    const SourceReading reading{command.band, command.sourceNoData};
    const Inspection inspection = inspect(command, reading);
    // --level wins over the level drawn from the sources. Once a source's heights are kept above
    // EGM2008 the label is E08, whatever --vertical-datum says.
    MakeSettings settings = settingsFor(command, command.level ? *command.level : defaultLevel(inspection.sources),
                                        inspection.keptAboveEgm2008 ? "E08" : command.verticalDatum);
    settings.heightOperations = inspection.heightOperations;
    if (!command.planFile.empty()) return writePlanOf(command, inspection, settings);

    CellsToMake toMake;
    toMake.failures = inspection.refusals;
    toMake.unnamedDatums = inspection.unnamedDatums;
    if (toMake.failures.empty()) {
        const std::vector<CellId> cells = allCells(command, inspection.sources);
        CellsDigest digest;
        // The digest covers the whole run's cells, before the shard is taken out, so that the
        // shards of one run carry the same one. The paths depend on the level, so the same cells
        // at another level give other paths.
        for (const CellId& cell : cells) digest.add(cellPath(cell, settings.level));
        // With --shard 1/3 and seven cells this takes those at places 1 and 4. Without --shard the
        // defaults 0 and 1 take them all.
        for (const CellId& cell : shardOf(cells, command.shardIndex, command.shardCount))
            toMake.cells.emplace_back(cell, groupsFor(cell, inspection.sources));
        toMake.run = journalRun(command, toMake.cells.size(), cells.size(), digest.hex());
    }
    return makeCells(command, settings, toMake);
}

}  // namespace make
