#include "cli/check/check_report.h"

#include "cli/info/info_report.h"
#include "batch/terminal_text.h"

namespace {

std::string counted(int n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

bool cellSound(const dted::CellCheck& cell, bool strict) {
    return cell.errors() == 0 && (!strict || cell.warnings() == 0);
}

std::string number(const char* key, int value) { return jsonString(key) + ":" + std::to_string(value); }

}  // namespace

void CheckTally::add(const dted::CellCheck& cell, bool strict) {
    ++cells;
    soundCells += cellSound(cell, strict);
    errors += cell.errors();
    warnings += cell.warnings();
}

std::string findingText(const std::string& path, const dted::Finding& finding) {
    return escapedForTerminal(path + ": " + finding.line());
}

std::string cellText(const dted::CellCheck& cell, bool strict) {
    const std::string verdict = cellSound(cell, strict)
                                    ? (cell.warnings() ? "sound, " + counted(cell.warnings(), "warning") : "sound")
                                    : counted(cell.errors(), "error") + ", " + counted(cell.warnings(), "warning");
    return escapedForTerminal(cell.path + ": " + verdict);
}

std::string runText(const CheckTally& t) {
    return counted(t.cells, "cell") + " checked: " + std::to_string(t.soundCells) + " sound, " +
           std::to_string(t.cells - t.soundCells) + " not; " + counted(t.errors, "error") + ", " +
           counted(t.warnings, "warning") + ", " + counted(t.seams, "seam") + (t.seams == 1 ? " that does not match" : " that do not match");
}

std::string findingJson(const std::string& path, const dted::Finding& f) {
    const dted::Rule& rule = f.what();
    return "{" + jsonString("type") + ":" + jsonString("finding") + "," + jsonString("path") + ":" + jsonString(path) +
           "," + jsonString("where") + ":" + jsonString(f.where) + "," + jsonString("severity") + ":" +
           jsonString(dted::severityName(rule.severity)) + "," + jsonString("rule") + ":" + jsonString(rule.name) +
           "," + jsonString("found") + ":" + jsonString(f.found) + "," + jsonString("wants") + ":" +
           jsonString(rule.wants) + "}";
}

std::string cellJson(const dted::CellCheck& cell, bool strict) {
    return "{" + jsonString("type") + ":" + jsonString("cell") + "," + jsonString("path") + ":" +
           jsonString(cell.path) + "," + jsonString("sound") + ":" + (cellSound(cell, strict) ? "true" : "false") +
           "," + number("errors", cell.errors()) + "," + number("warnings", cell.warnings()) + "}";
}

std::string runJson(const CheckTally& t, bool strict) {
    return "{" + jsonString("type") + ":" + jsonString("run") + "," + jsonString("passed") + ":" +
           (t.passed(strict) ? "true" : "false") + "," + number("cells", t.cells) + "," +
           number("sound_cells", t.soundCells) + "," + number("errors", t.errors) + "," +
           number("warnings", t.warnings) + "," + number("seams", t.seams) + "}";
}
