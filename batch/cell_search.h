// Turns the batch's INPUTs into the list of cells to convert, each with the
// path its output cell goes to.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace batch {

struct CellJob {
    std::string input;     // the cell's path; for a cell in an archive, ARCHIVE/ENTRY
    std::string output;    // empty when the cells are only listed
    std::string relative;  // the input's path under OUTDIR, or where harlune-info files its picture
    std::string archive;   // the archive the cell is unpacked from, or empty
    int entry = -1;        // its place among the archive's entries, as the archive's lister counts them
    std::int64_t entryHeaderAt = -1;  // and where the lister found its header
};

// Something that went wrong, with the path it concerns.
struct BatchFailure {
    BatchFailure() = default;
    BatchFailure(std::string failedPath, std::string failureText, std::string outputPath = {})
        : path(std::move(failedPath)), text(std::move(failureText)), output(std::move(outputPath)) {}

    std::string path;
    std::string text;  // the message, then any further lines, escaped for the terminal
    std::string output;  // the output the input would have written, where the failure is about one

    // The first line.
    std::string message() const;
    // The further lines but any that only repeat the path, joined by newlines.
    std::string detail() const;
};

// Something the user should know that is no failure.
struct SearchNote {
    std::string path;
    std::string text;
};

struct CellSearch {
    std::vector<CellJob> cells;          // in the order given, each folder's cells by name, an archive's in its order
    std::vector<BatchFailure> failures;  // folders that could not be read or held no cell, clashing outputs
    std::vector<SearchNote> notes;       // linked folders met and not followed
    std::vector<std::string> archives;   // archives met, for a program that reads each whole
};

// A cell inside an archive: its safe name there, its place among the
// entries and where its header lies in the archive's stream.
struct ArchiveEntry {
    std::string name;
    int index;
    std::int64_t headerAt;
};

// What a look into an archive found: its cells in the archive's order, and a
// failure for each entry refused and for an archive that cannot be read to
// its end.
struct ArchiveListing {
    std::vector<ArchiveEntry> cells;
    std::vector<BatchFailure> failures;
};

// Lists an archive's cells, for the programs that read archives; the search
// itself links no archive library.
using ArchiveLister = std::function<ArchiveListing(const std::string& path)>;

// A file INPUT is taken as a cell whatever its name (the Convert command then
// judges it) and goes to OUTDIR/its name. A folder INPUT, linked or not, is
// searched, subfolders included but not linked ones, for files whose
// extension reads DT0, DT1 or DT2 in any case; its cells go under OUTDIR/the
// folder's name, or straight under OUTDIR for ".", as `cp -r` copies. Each
// output is named as its input but for the last character, which becomes
// `level`.
//
// Given a lister, an archive (.zip, .tar, .tar.gz, .tgz, .gz), named as an
// INPUT or met in a folder, is searched as a folder named after it:
// "tiles.zip" as "tiles", whose cells go under OUTDIR/tiles; the one cell of
// "n45.dt1.gz" is "n45.dt1" in the archive's folder. A cell inside is named
// ARCHIVE/ENTRY: "tiles.zip/e010/n45.dt1", "n45.dt1.gz/n45.dt1".
CellSearch findCells(const std::vector<std::string>& inputs, const std::string& outputFolder, int level,
                     const ArchiveLister& lister = {});

// The same search for a program that only reads the cells: no output is
// named, so none can clash, whatever folders the INPUTs share a name with.
CellSearch listCells(const std::vector<std::string>& inputs, const ArchiveLister& lister = {});

// The same search, the archives met listed in `archives` instead, in the
// order met, for a program that reads each whole.
CellSearch listCellsAndArchives(const std::vector<std::string>& inputs);

}  // namespace batch
