// harlune-info: what DTED cells hold, as text, JSON and pictures.
#include <filesystem>
#include <iostream>
#include <map>

#include "bulk_allocator.h"
#include "cell_search.h"
#include "cell_summary.h"
#include "console.h"
#include "dtedFunctions.h"
#include "elevation_grid.h"
#include "exit_codes.h"
#include "info_command_line.h"
#include "info_report.h"
#include "png_file.h"
#include "relief_picture.h"
#include "terminal_text.h"

namespace {

// A path given with --png is used as it stands. Otherwise the cell's relative path is kept below
// the folder: with --png-dir out, "e010/n45.dt1" becomes "out/e010/n45.dt1.png". Normalising works
// on the text alone and does not look at the disk.
std::string picturePath(const InfoCommand& command, const CellJob& cell) {
    if (!command.png.empty()) return command.png;
    return (std::filesystem::path(command.pngDir) / (cell.relative + ".png")).lexically_normal().string();
}

dted::Result drawPicture(const std::string& path, const dted::ElevationGrid& grid, const dted::CellSummary& summary,
                         int size) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    // A bare file name has an empty parent, for which there is nothing to create. A folder that
    // already exists is not an error.
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error)
        return dted::Result::failure("Folder could not be made", dted::systemReason(folder.string(), error.value()));
    return view::writePng(path, view::drawCell(grid, summary, size).image);
}

// Pictures already written in this run, by path, with the cell each shows:
// two cells of one name from different folders must not share a picture.
using ClaimedPictures = std::map<std::string, std::string>;

// Takes one of two routes. Without a picture the file is summarised directly; with one, the cell
// is loaded into the reader's store and both summary and picture are made from the grid. A failed
// read returns early with no picture path set.
InfoReport describeCell(const InfoCommand& command, const CellJob& cell, ClaimedPictures& claimed) {
    InfoReport report;
    report.path = cell.input;
    const bool drawn = !command.png.empty() || !command.pngDir.empty();
    // Without a picture the records are streamed: no copy of the whole cell.
    if (!drawn) {
        report.read = dted::summarizeFile(cell.input, report.summary);
        return report;
    }
    report.read = getDTEDData(cell.input);
    if (!report.read.ok) return report;
    // Takes no path: it works on what getDTEDData has just loaded, so the read has to come first
    // and cells are handled one after another.
    const dted::ElevationGrid grid = dted::gridFromStore();
    report.summary = dted::summarizeStore(grid);
    report.picture = picturePath(command, cell);
    // emplace leaves an existing entry alone, so for a taken name claim points to the first cell
    // that asked for it, which the failure text names. The claim is made before drawing and stays
    // even if the drawing fails.
    const auto [claim, fresh] = claimed.emplace(report.picture, cell.input);
    report.pictureResult = fresh ? drawPicture(report.picture, grid, report.summary, command.size)
                                 : dted::Result::failure("Another cell's picture has the same name",
                                                         report.picture + " (from " + claim->second + ")");
    return report;
}

int usageError(const std::string& why) {
    std::cerr << "harlune-info: " << why << "\n\n" << infoUsageText();
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    prepareConsole();
    const InfoCommand command = parseInfoCommandLine(argc, argv);
    if (!command.usageError.empty()) return usageError(command.usageError);
    if (command.form == InfoForm::Help) {
        std::cout << infoUsageText();
        return kExitSuccess;
    }
    if (command.form == InfoForm::Version) {
        std::cout << "harlune-info " HARLUNE_VERSION "\n";
        return kExitSuccess;
    }

    // The reader's data area is faulted in as it fills; a page at a time,
    // that was most of the time a summary took.
    dted::adviseHugePages(cDATASET, sizeof cDATASET);
    const CellSearch found = listCells(command.inputs);
    // Can be tested only after the search, since a single folder argument may yield several cells.
    if (!command.png.empty() && found.cells.size() > 1)
        return usageError("--png draws one cell; use --png-dir for more");
    // Starts out false if any input failed, so the exit status reports it even when every cell
    // found is sound.
    bool allSound = found.failures.empty();
    for (const auto& failure : found.failures) {
        std::cerr << "harlune-info: " << escapedForTerminal(failure.path) << "\n" << failure.text << "\n";
    }
    bool firstCell = true;
    ClaimedPictures claimed;
    for (const auto& cell : found.cells) {
        const InfoReport report = describeCell(command, cell, claimed);
        if (!report.read.ok) std::cerr << failureText(report.read) << "\n";
        if (!report.pictureResult.ok) std::cerr << failureText(report.pictureResult) << "\n";
        allSound = allSound && report.read.ok && report.summary.sound() && report.pictureResult.ok;
        // JSON gives a line for every cell, unreadable ones included; text is printed only for
        // cells that were read.
        if (command.json) {
            std::cout << jsonReport(report) << "\n";
        } else if (report.read.ok) {
            std::cout << (firstCell ? "" : "\n") << textReport(report);
            // Cleared only once a text report is out, so an unreadable first cell does not cause a
            // blank line at the top.
            firstCell = false;
        }
        std::cout.flush();
    }
    return allSound ? kExitSuccess : kExitFailure;
}
