// harlune-info: what DTED cells hold, as text, JSON and pictures.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <new>
#include <vector>

#include "batch/archive_cells.h"
#include "batch/cell_search.h"
#include "batch/console.h"
#include "batch/exit_codes.h"
#include "batch/terminal_text.h"
#include "batch/usage_error.h"
#include "cli/info/info_command_line.h"
#include "cli/info/info_report.h"
#include "dted/cell_summary.h"
#include "dted/elevation_grid.h"
#include "dted/header_store.h"
#include "dted/messages.h"
#include "files/bulk_memory.h"
#include "files/messages.h"
#include "files/output_target.h"
#include "view/png_file.h"
#include "view/relief_picture.h"
#include "view/world_file.h"

namespace cli {
namespace {

std::string picturePath(const InfoCommand& command, const batch::CellJob& cell) {
    if (!command.png.empty()) return command.png;
    return (std::filesystem::path(command.pngDir) / (cell.relative + ".png")).lexically_normal().string();
}

// A picture is written as a cell is: an existing one replaced only with
// --force, never a cell of the run nor anything but a file or a link.
files::Result drawPicture(const InfoCommand& command, const std::string& path,
                          const std::vector<files::SeenFile>& cells, const dted::ElevationGrid& grid,
                          const dted::CellSummary& summary, const std::optional<view::HeightRange>& range) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error)
        return files::Result::failure("Folder could not be made", files::systemReason(folder.string(), error.value()));
    const files::OutputLook look = files::lookAtOutput(path, cells);
    if (!look.refusal.ok) return look.refusal;
    if (look.existing && !command.force) return files::Result::failure(files::text::kOutputExists, path);
    const files::WriteOptions options{
        look.existing ? files::ReplacePolicy::Replace : files::ReplacePolicy::KeepExisting, false, look.existing};
    view::CellPicture picture(grid, summary, command.size, range);
    files::Result written = view::writePng(path, picture, options);
    if (written.ok && command.worldFile) written = view::writeWorldFiles(path, summary, picture.map(), command.force);
    return written;
}

// The lowest and highest height of all the cells that can be read, for one
// colour ramp across their pictures; nothing when none has a height.
std::optional<view::HeightRange> sharedRange(const std::vector<batch::CellJob>& cells) {
    std::optional<view::HeightRange> range;
    cell_archive::EntryUnpacker unpacker;
    for (const auto& cell : cells) {
        dted::CellSummary summary;
        const batch::UnpackedCell unpacked =
            cell.archive.empty() ? batch::UnpackedCell{} : batch::unpackCell(unpacker, cell);
        if (!unpacked.failure.empty() || !dted::summarizeFile(cell.input, summary, unpacked.fd).ok) continue;
        const dted::ElevationStatistics& heights = summary.heights;
        if (!heights.hasHeights()) continue;
        if (!range) range = view::HeightRange{heights.minimum, heights.maximum};
        range->low = std::min<int>(range->low, heights.minimum);
        range->high = std::max<int>(range->high, heights.maximum);
    }
    return range;
}

// Pictures already written in this run, by path, with the cell each shows:
// two cells of one name from different folders must not share a picture.
using ClaimedPictures = std::map<std::string, std::string>;

// `opened`: the cell unpacked from an archive, or -1.
void describeCell(const InfoCommand& command, const batch::CellJob& cell, int opened,
                  const std::vector<files::SeenFile>& cells, ClaimedPictures& claimed,
                  const std::optional<view::HeightRange>& range, InfoReport& report) {
    // Without a picture the records are streamed: no copy of the whole cell.
    if (command.png.empty() && command.pngDir.empty()) {
        report.read = dted::summarizeFile(cell.input, report.summary, opened);
        return;
    }
    report.read = getDTEDData(cell.input, opened);
    if (!report.read.ok) return;
    const dted::ElevationGrid grid = dted::gridFromStore();
    report.summary = dted::summarizeStore(grid);
    report.picture = picturePath(command, cell);
    const auto [claim, fresh] = claimed.emplace(report.picture, cell.input);
    report.pictureResult = fresh ? drawPicture(command, report.picture, cells, grid, report.summary, range)
                                 : files::Result::failure("Another cell's picture has the same name",
                                                          report.picture + " (from " + claim->second + ")");
}

// Memory running out is that cell's failure, or its picture's.
InfoReport describeCell(const InfoCommand& command, const batch::CellJob& cell, cell_archive::EntryUnpacker& unpacker,
                        const std::vector<files::SeenFile>& cells, ClaimedPictures& claimed,
                        const std::optional<view::HeightRange>& range) {
    InfoReport report;
    report.path = cell.input;
    try {
        const batch::UnpackedCell unpacked =
            cell.archive.empty() ? batch::UnpackedCell{} : batch::unpackCell(unpacker, cell);
        if (!unpacked.failure.empty()) {
            report.read = files::Result::failure(batch::kEntryUnreadable, cell.input + ": " + unpacked.failure);
            return report;
        }
        describeCell(command, cell, unpacked.fd, cells, claimed, range, report);
    } catch (const std::bad_alloc&) {
        files::Result& failed = report.read.ok && !report.picture.empty() ? report.pictureResult : report.read;
        failed = files::Result::failure(dted::text::kOutOfMemory, report.picture.empty() ? cell.input : report.picture);
    }
    return report;
}

// A cell read whole whose records are damaged, on the error stream as the
// converter words it.
files::Result damageOf(const InfoReport& report) {
    if (!report.read.ok || report.summary.sound()) return files::Result::success();
    return files::Result::failure(dted::text::kDamaged, report.path + ": " + report.summary.damage.describe());
}

int usageError(const std::string& why) {
    std::cerr << batch::usageErrorText("harlune-info", why);
    return batch::kExitUsage;
}

}  // namespace
}  // namespace cli

int main(int argc, char** argv) {
    batch::prepareConsole();
    const cli::InfoCommand command = cli::parseInfoCommandLine(argc, argv);
    if (!command.usageError.empty()) return cli::usageError(command.usageError);
    if (command.form == cli::InfoForm::Help) {
        std::cout << cli::infoUsageText();
        return batch::kExitSuccess;
    }
    if (command.form == cli::InfoForm::Version) {
        std::cout << "harlune-info " HARLUNE_VERSION "\n";
        return batch::kExitSuccess;
    }

    // The reader's data area is faulted in as it fills; a page at a time,
    // that was most of the time a summary took.
    files::adviseHugePages(cDATASET, sizeof cDATASET);
    const batch::CellSearch found = batch::listCells(command.inputs, batch::listArchiveCells);
    if (!command.png.empty() && found.cells.size() > 1)
        return cli::usageError("--png draws one cell; use --png-dir for more");
    bool allSound = found.failures.empty();
    for (const auto& failure : found.failures) {
        std::cerr << "harlune-info: " << batch::escapedForTerminal(failure.path) << "\n" << failure.text << "\n";
    }
    bool firstCell = true;
    cli::ClaimedPictures claimed;
    std::vector<std::string> inputs;
    for (const auto& cell : found.cells) inputs.push_back(cell.archive.empty() ? cell.input : cell.archive);
    const std::vector<files::SeenFile> cells = files::filesRead(inputs);
    const std::optional<view::HeightRange> range = command.sharedRange ? cli::sharedRange(found.cells) : command.range;
    cell_archive::EntryUnpacker unpacker;
    for (const auto& cell : found.cells) {
        const cli::InfoReport report = cli::describeCell(command, cell, unpacker, cells, claimed, range);
        for (const files::Result& failure : {report.read, cli::damageOf(report), report.pictureResult}) {
            if (!failure.ok) std::cerr << cli::failureText(failure) << "\n";
        }
        allSound = allSound && report.read.ok && report.summary.sound() && report.pictureResult.ok;
        if (command.json) {
            std::cout << cli::jsonReport(report) << "\n";
        } else if (report.read.ok) {
            std::cout << (firstCell ? "" : "\n") << cli::textReport(report);
            firstCell = false;
        }
        std::cout.flush();
    }
    return allSound ? batch::kExitSuccess : batch::kExitFailure;
}
