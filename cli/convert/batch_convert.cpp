#include "cli/convert/batch_convert.h"

#include <iostream>
#include <optional>

#include "batch/archive_cells.h"
#include "batch/batch_run.h"
#include "batch/batch_shard.h"
#include "batch/cell_search.h"
#include "batch/terminal_text.h"
#include "cli/convert/single_convert.h"

namespace cli {

namespace {

// "30 converted, 20 skipped, 0 failed, 1 linked folder not followed", the
// skipped count only when skipping was asked for, with no line end.
void printSummary(std::size_t converted, std::optional<std::size_t> skipped, std::size_t failed,
                  std::size_t linkedFolders) {
    std::cerr << converted << " converted, ";
    if (skipped) std::cerr << *skipped << " skipped, ";
    std::cerr << failed << " failed";
    if (linkedFolders > 0) {
        std::cerr << ", " << linkedFolders << (linkedFolders == 1 ? " linked folder" : " linked folders")
                  << " not followed";
    }
}

// A cell's options as letters on a started worker's command line.
std::string optionLetters(const batch::CellOptions& options) {
    return {options.force ? 'f' : '-', options.acceptDamaged ? 'a' : '-', options.sync ? 's' : '-',
            options.skipExisting ? 'k' : '-'};
}

batch::CellOptions optionsFrom(const std::string& letters) {
    const auto has = [&](char letter) { return letters.find(letter) != std::string::npos; };
    return {has('f'), has('a'), has('s'), has('k')};
}

// A cell of an archive, from the entry unpacked for it.
batch::CellReport convertUnpacked(const batch::CellJob& cell, const batch::CellOptions& options,
                                  const batch::UnpackedCell& unpacked) {
    if (unpacked.fd < 0)
        return batch::CellReport{false, batch::kEntryUnreadable + ("\n" + batch::escapedForTerminal(unpacked.failure))};
    return convertCell(cell.input, cell.output, options, unpacked.fd);
}

}  // namespace

// A worker started as a program of its own (Windows) inherits no unpacked
// entry: it unpacks its cell itself, reading its archive up to that entry.
int runConvertWorker(int argc, char** argv) {
    return batch::runBatchWorker(argc, argv, [](const batch::CellJob& cell, const std::string& letters) {
        if (cell.archive.empty()) return convertCell(cell.input, cell.output, optionsFrom(letters));
        cell_archive::EntryUnpacker unpacker;
        return convertUnpacked(cell, optionsFrom(letters), batch::unpackCell(unpacker, cell));
    });
}

int convertBatch(const CommandLine& command) {
    batch::CellSearch search =
        batch::findCells(command.paths, command.outputFolder, command.level, batch::listArchiveCells);
    const batch::BatchPlan plan =
        batch::shardOfBatch({std::move(search.cells), std::move(search.failures), std::move(search.notes)},
                            command.shardIndex, command.shardCount);
    const batch::CellOptions options{command.force, command.acceptDamaged, command.sync, command.skipExisting};
    // A cell of an archive is unpacked here, in the archive's order, and
    // the worker converts it from memory.
    cell_archive::EntryUnpacker unpacker;
    batch::UnpackedCell unpacked;
    const auto unpack = [&](const batch::CellJob& cell) {
        if (!cell.archive.empty()) unpacked = batch::unpackCell(unpacker, cell);
    };
    const auto convert = [&](const batch::CellJob& cell) {
        if (cell.archive.empty()) return convertCell(cell.input, cell.output, options);
        return convertUnpacked(cell, options, unpacked);
    };
    const batch::BatchTally tally = batch::runBatch(plan,
                                                    {command.jobs, command.skipExisting, command.quiet,
                                                     command.progressLines, command.sync, optionLetters(options)},
                                                    convert, unpack);
    printSummary(tally.written, command.skipExisting ? std::optional<std::size_t>(tally.skipped) : std::nullopt,
                 tally.failed, plan.notes.size());
    return batch::endSummary(tally);
}

}  // namespace cli
