/*
 * Walks the INPUTs in the order given and sorts what it meets into cells, failures, notes and
 * archives. The three entry points at the end differ only in the Search they build: outputs named
 * or not, archives listed through the lister or kept whole. Within it addInput decides what an
 * INPUT is, searchFolder and addArchive open it up, and each cell found goes through addCell,
 * which checks its name and claims its output. The claims last as long as the Search, so clashes
 * show across INPUTs, not just within one.
 */
#include "batch/cell_search.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "archive/archive_names.h"
#include "batch/output_names.h"
#include "batch/path_style.h"
#include "batch/terminal_text.h"
#include "dted/convert_command.h"
#include "files/result.h"

namespace batch {

namespace fs = std::filesystem;

namespace {

// The Convert run's own name test, on a name that has an extension at all,
// for the levels a batch takes.
bool hasCellExtension(const fs::path& name) {
    const std::string text = name.string();
    const char level = dted::levelOf(text);
    // A file named just ".dt1" is no cell: std::filesystem counts a leading dot as part of the
    // stem, so it has no extension.
    return name.has_extension() && dted::passesExtensionTest(text) && level >= '0' && level <= '2';
}

// The output keeps the name as it was but for its last character, the level.
std::string renamedToLevel(const fs::path& relative, int level) {
    std::string name = relative.string();
    // At level 2 "n45.dt1" becomes "n45.dt2". back() on an empty string is undefined, hence the
    // test.
    if (!name.empty()) name.back() = static_cast<char>('0' + level);
    return name;
}

// The name a folder INPUT keeps under OUTDIR, as `cp -r` gives it; empty for
// "." (and "/"), whose contents go straight into OUTDIR.
fs::path ownName(const std::string& input) {
    // "data/" ends in an empty filename, so trailing separators are stepped over first: "data/"
    // becomes "data", "./" becomes ".".
    fs::path path(input);
    while (path.has_relative_path() && !path.has_filename()) path = path.parent_path();
    if (path.filename() == ".") return {};
    path = fs::absolute(path).lexically_normal();
    // Normalising ".." can leave a trailing separator: from /a/b it gives "/a/", which has no
    // filename until the step up to "/a", so the name is "a".
    if (!path.has_filename()) path = path.parent_path();
    return path.filename();
}

// How a search treats archives: not at all, as whole inputs of their own,
// or looked into for their cells.
enum class Archives { Ignored, Whole, Listed };

class Search {
public:
    // Listed without a lister falls back to Ignored, so addArchive never calls an empty
    // std::function, which would throw.
    Search(const std::string& outputFolder, int level, bool namesOutputs, Archives archives,
           const ArchiveLister& lister = {})
        : outputFolder_(outputFolder),
          level_(level),
          namesOutputs_(namesOutputs),
          archives_(archives == Archives::Listed && !lister ? Archives::Ignored : archives),
          lister_(lister) {}

    void addInput(const std::string& input) {
        std::error_code error;
        // A path that is missing or cannot be examined counts as no folder here. Unless its name
        // makes it an archive, it goes on as a cell.
        const bool folder = fs::is_directory(input, error);
        const bool archive = !folder && archives_ != Archives::Ignored && cell_archive::isArchive(input);
        if (!folder && !archive) {
            addCell(input, fs::path(input).filename());
            return;
        }
        const fs::path name = archive ? fs::path(cell_archive::folderName(input)) : ownName(input);
        const std::string destination = (fs::path(outputFolder_) / name).lexically_normal().string();
        // emplace leaves an earlier claim as it was, so `claim` names the INPUT that came first.
        // With OUTDIR "out", the folders "a/tiles" and "b/tiles" both lead to "out/tiles", and the
        // second is refused whole, before any of it is searched. When no outputs are named the
        // claim is made but has no effect.
        const auto [claim, fresh] = foldersClaimed_.emplace(pathAsTheSystemCompares(destination), input);
        if (!fresh && namesOutputs_) {
            found_.failures.push_back(
                {input, "Another input goes to the same folder\n" + destination + " (from " + claim->second + ")"});
            return;
        }
        const std::size_t cellsBefore = found_.cells.size() + found_.archives.size();
        const std::size_t failuresBefore = found_.failures.size();
        if (archive) {
            // No folder lies between OUTDIR and an archive given as INPUT; addArchive appends the
            // archive's own folder name itself.
            addArchive(input, {});
        } else {
            searchFolder(input, name);
        }
        // An INPUT that added neither a cell, an archive nor a failure would otherwise vanish
        // without a word. Notes do not count: a folder holding nothing but a linked folder still
        // fails here.
        if (found_.cells.size() + found_.archives.size() == cellsBefore && found_.failures.size() == failuresBefore) {
            found_.failures.push_back({input, "No file with the extension DT0, DT1 or DT2 found"});
        }
    }

    CellSearch take() { return std::move(found_); }

private:
    void searchFolder(const fs::path& folder, const fs::path& relative) {
        std::error_code error;
        std::vector<fs::directory_entry> entries;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            entries.push_back(*it);
        }
        // An error partway through the listing also drops the entries already read, so a folder is
        // searched whole or not at all.
        if (error) {
            found_.failures.push_back(
                {folder.string(), "Folder could not be read\n" +
                                      escapedForTerminal(files::systemReason(folder.string(), error.value()))});
            return;
        }
        // Directory order is unspecified; sorting makes the list, and which of two clashing inputs
        // keeps the output, the same from run to run. The listing is finished before any subfolder
        // is entered, so no parent folder stays open during the recursion.
        std::sort(entries.begin(), entries.end());
        for (const auto& entry : entries) {
            const fs::path name = entry.path().filename();
            std::error_code ignored;
            // Linked folders are not followed: a link back up the tree would
            // make the search endless.
            if (entry.is_directory(ignored) && entry.is_symlink(ignored)) {
                found_.notes.push_back({entry.path().string(), "Linked folder not followed"});
            } else if (entry.is_directory(ignored) && !isOutputFolder(entry.path())) {
                searchFolder(entry.path(), relative / name);
            } else if (hasCellExtension(name) && entry.is_regular_file(ignored)) {
                addCell(entry.path().string(), relative / name);
            } else if (archives_ != Archives::Ignored && cell_archive::isArchive(name.string()) &&
                       entry.is_regular_file(ignored)) {
                addArchive(entry.path().string(), relative);
            }
        }
    }

    // `relative`: the folder the archive lies in, under OUTDIR. A gzipped
    // cell is that one cell; any other archive a folder of its own.
    void addArchive(const std::string& archive, const fs::path& relative) {
        // The path alone is recorded: the archive is neither opened nor its name judged.
        if (archives_ == Archives::Whole) {
            found_.archives.push_back(archive);
            return;
        }
        const bool single = cell_archive::isGzippedFile(archive);
        const std::string folderName = cell_archive::folderName(archive);
        // Only an archive that becomes a folder needs a usable folder name; a single gzipped cell
        // goes into the folder it lies in. The refusal comes before the lister runs, so a refused
        // archive is not read.
        if (const std::string why = whyNotAName(folderName); !single && !why.empty()) {
            found_.failures.push_back({archive, "Archive refused: its name gives its cells no folder of their own\n" +
                                                    escapedForTerminal(folderName) + ": " + why});
            return;
        }
        // "tiles.zip" met under "in/e010" puts its cells under "in/e010/tiles".
        const fs::path folder = single ? relative : relative / folderName;
        ArchiveListing listing = lister_(archive);
        for (const auto& entry : listing.cells)
            addCell(archive + "/" + entry.name, folder / entry.name, archive, entry.index, entry.headerAt);
        for (auto& failure : listing.failures) found_.failures.push_back(std::move(failure));
    }

    // OUTDIR inside an INPUT holds the outputs of an earlier run, not cells to
    // convert again into OUTDIR/OUTDIR.
    bool isOutputFolder(const fs::path& folder) const {
        // equivalent compares the files themselves, not their spelling. An OUTDIR that does not
        // exist yet gives an error and false, so nothing is skipped. Only subfolders are asked
        // about: an INPUT that is OUTDIR itself is searched.
        std::error_code error;
        return fs::equivalent(folder, outputFolder_, error);
    }

    // Two inputs that would write the same output must not race for it; the
    // first one given keeps it.
    void addCell(const std::string& input, const fs::path& relative, const std::string& archive = {}, int entry = -1,
                 std::int64_t headerAt = -1) {
        // Checked even when no output is named, since `relative` is handed on in the job either
        // way.
        if (const std::string why = whyNotInside(relative.string()); !why.empty()) {
            found_.failures.push_back({input, "Output name refused: it would not stay in the output folder\n" +
                                                  escapedForTerminal(relative.string()) + ": " + why});
            return;
        }
        if (!namesOutputs_) {
            found_.cells.push_back({input, "", relative.string(), archive, entry, headerAt});
            return;
        }
        const std::string output =
            (fs::path(outputFolder_) / renamedToLevel(relative, level_)).lexically_normal().string();
        // Changing the level can make neighbours meet: at level 1, "n45.dt0" and "n45.dt1" in one
        // folder both go to "n45.dt1". The first by name keeps it; the second becomes a failure
        // that carries the output, by which shardOfBatch puts it in the same shard as the winner.
        const auto [claim, fresh] = outputsClaimed_.emplace(pathAsTheSystemCompares(output), input);
        if (!fresh) {
            found_.failures.push_back({input,
                                       "Another input is converted to the same output\n" +
                                           escapedForTerminal(output + " (from " + claim->second + ")"),
                                       output});
            return;
        }
        found_.cells.push_back({input, output, relative.string(), archive, entry, headerAt});
    }

    std::string outputFolder_;
    int level_;
    bool namesOutputs_;
    Archives archives_;
    ArchiveLister lister_;
    CellSearch found_;
    // From an output, in the form the system compares, to the input that took it.
    std::map<std::string, std::string> outputsClaimed_;
    std::map<std::string, std::string> foldersClaimed_;  // each folder INPUT's place under OUTDIR
};

}  // namespace

// Without a newline find gives npos, and substr then returns the whole text.
std::string BatchFailure::message() const { return text.substr(0, text.find('\n')); }

std::string BatchFailure::detail() const {
    // The first getline only drops the message. With the path "b", the text "a\nb\nc" gives "c".
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    std::string further;
    while (std::getline(lines, line)) {
        if (line != path) further += (further.empty() ? "" : "\n") + line;
    }
    return further;
}

namespace {

// Takes the Search by value, so each call starts with no claims and no results; take empties it
// and must come last.
CellSearch searchAll(const std::vector<std::string>& inputs, Search search) {
    for (const auto& input : inputs) search.addInput(input);
    return search.take();
}

}  // namespace

CellSearch findCells(const std::vector<std::string>& inputs, const std::string& outputFolder, int level,
                     const ArchiveLister& lister) {
    return searchAll(inputs, Search(outputFolder, level, true, Archives::Listed, lister));
}

CellSearch listCells(const std::vector<std::string>& inputs, const ArchiveLister& lister) {
    // The level is not used here, as addCell returns before it names an output.
    return searchAll(inputs, Search("", 0, false, Archives::Listed, lister));
}

CellSearch listCellsAndArchives(const std::vector<std::string>& inputs) {
    // No lister is needed: addArchive returns before it would call one.
    return searchAll(inputs, Search("", 0, false, Archives::Whole));
}

}  // namespace batch
