/*
 * Turns check results into output lines, as text for people or JSON for scripts, and adds cells up
 * into a run's tally. cellSound alone decides whether a cell is sound, and the tally, the text and
 * the JSON all ask it, so they agree as long as the caller gives them the same strict flag and
 * seam count. The lines come back without a line end, which the caller adds.
 */
#include "cli/check/check_report.h"

#include "batch/json_text.h"
#include "batch/terminal_text.h"

namespace cli {

namespace {

// Plurals are made by adding an s, so `what` must be a word that takes one: 1 gives "1 cell", 0
// gives "0 cells".
std::string counted(int n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

// Warnings matter only under strict: a cell with 0 errors, 2 warnings and 0 seams is sound without
// it and not sound with it.
bool cellSound(const dted::CellCheck& cell, bool strict, int seams) {
    return cell.errors() == 0 && seams == 0 && (!strict || cell.warnings() == 0);
}

std::string number(const char* key, int value) { return batch::jsonString(key) + ":" + std::to_string(value); }

}  // namespace

// Leaves the tally's own seam count alone. A seam belongs to two cells, so summing it here would
// count it twice; the caller counts each seam once, in `seams` and in `errors`, since passed()
// looks at errors and not at seams.
void CheckTally::add(const dted::CellCheck& cell, bool strict, int seams) {
    ++cells;
    soundCells += cellSound(cell, strict, seams);
    errors += cell.errors();
    warnings += cell.warnings();
}

std::string findingText(const std::string& path, const dted::Finding& finding) {
    return batch::escapedForTerminal(path + ": " + finding.line());
}

// With 2 warnings and no errors this reads "sound, 2 warnings", or "0 errors, 2 warnings" under
// strict. A cell spoiled only by a seam reads "0 errors, 0 warnings, 1 seam that does not match".
std::string cellText(const dted::CellCheck& cell, bool strict, int seams) {
    std::string verdict = cellSound(cell, strict, seams)
                              ? (cell.warnings() ? "sound, " + counted(cell.warnings(), "warning") : "sound")
                              : counted(cell.errors(), "error") + ", " + counted(cell.warnings(), "warning");
    if (seams > 0)
        verdict += ", " + counted(seams, "seam") + (seams == 1 ? " that does not match" : " that do not match");
    return batch::escapedForTerminal(cell.path + ": " + verdict);
}

std::string runText(const CheckTally& t) {
    return counted(t.cells, "cell") + " checked: " + std::to_string(t.soundCells) + " sound, " +
           std::to_string(t.cells - t.soundCells) + " not; " + counted(t.errors, "error") + ", " +
           counted(t.warnings, "warning") + ", " + counted(t.seams, "seam") +
           (t.seams == 1 ? " that does not match" : " that do not match");
}

// The severity, name and wanted value come from the finding's rule; only the place and the value
// found are the finding's own.
std::string findingJson(const std::string& path, const dted::Finding& f) {
    const dted::Rule& rule = f.what();
    return "{" + batch::jsonString("type") + ":" + batch::jsonString("finding") + "," + batch::jsonName("path", path) +
           "," + batch::jsonString("where") + ":" + batch::jsonString(f.where) + "," + batch::jsonString("severity") +
           ":" + batch::jsonString(dted::severityName(rule.severity)) + "," + batch::jsonString("rule") + ":" +
           batch::jsonString(rule.name) + "," + batch::jsonString("found") + ":" + batch::jsonString(f.found) + "," +
           batch::jsonString("wants") + ":" + batch::jsonString(rule.wants) + "}";
}

std::string cellJson(const dted::CellCheck& cell, bool strict, int seams) {
    return "{" + batch::jsonString("type") + ":" + batch::jsonString("cell") + "," +
           batch::jsonName("path", cell.path) + "," + batch::jsonString("sound") + ":" +
           (cellSound(cell, strict, seams) ? "true" : "false") + "," + number("errors", cell.errors()) + "," +
           number("warnings", cell.warnings()) + "," + number("seams", seams) + "}";
}

std::string runJson(const CheckTally& t, bool strict) {
    return "{" + batch::jsonString("type") + ":" + batch::jsonString("run") + "," + batch::jsonString("passed") + ":" +
           (t.passed(strict) ? "true" : "false") + "," + number("cells", t.cells) + "," +
           number("sound_cells", t.soundCells) + "," + number("errors", t.errors) + "," +
           number("warnings", t.warnings) + "," + number("seams", t.seams) + "}";
}

}  // namespace cli
