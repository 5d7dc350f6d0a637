/*
 * Parses harlune-check's JSON Lines into sorted rows and a headline, and formats those rows as
 * text or shortens their paths. Each line passes through objectOf, which collects its keys and
 * values with stringAt; readCheckReport then lets the line's type decide whether it adds a row,
 * sets the headline or is passed over. Sorting waits until all lines are read.
 */
#include "ui/check_rows.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

namespace harlune_ui {

namespace {

using Object = std::map<std::string, std::string>;

// Four hex digits need at most three bytes. For example, 0xE9 takes the second branch: 0xC0 | 3
// gives C3, and 0x80 | 0x29 gives A9.
void appendUtf8(unsigned code, std::string& text) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A JSON string from its opening quote at `at`; `at` ends past the closing one.
std::string stringAt(const std::string& line, std::size_t& at) {
    std::string text;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
        // A backslash that ends the line has nothing to escape and is kept as text.
        if (line[at] != '\\' || at + 1 >= line.size()) {
            text += line[at];
            continue;
        }
        // Stepping onto the escaped character here keeps an escaped quote from ending the loop.
        const char escaped = line[++at];
        switch (escaped) {
            case 'n': text += '\n'; break;
            case 't': text += '\t'; break;
            case 'r': text += '\r'; break;
            case 'b': text += '\b'; break;
            case 'f': text += '\f'; break;
            case 'u':
                appendUtf8(static_cast<unsigned>(std::strtoul(line.substr(at + 1, 4).c_str(), nullptr, 16)), text);
                // Stops on the last hex digit; the loop's own step then moves past it.
                at += 4;
                break;
            default: text += escaped;
        }
    }
    ++at;
    return text;
}

// One line's object, whose values are strings, numbers or true/false, as
// harlune-check writes them; values as text.
Object objectOf(const std::string& line) {
    Object object;
    std::size_t at = line.find('"');
    while (at != std::string::npos && at < line.size()) {
        const std::string key = stringAt(line, at);
        // After an unclosed key `at` lies beyond the line, so this finds nothing and the loop
        // ends.
        at = line.find_first_not_of(" :", at);
        if (at == std::string::npos) break;
        if (line[at] == '"') {
            object[key] = stringAt(line, at);
        } else {
            // In `"cells":3,"errors":5` the value runs from 3 to the comma, giving "3". Without a
            // comma or brace the rest of the line is taken and the scan stops.
            const std::size_t end = line.find_first_of(",}", at);
            object[key] = line.substr(at, end - at);
            at = end;
        }
        at = line.find('"', at);
    }
    return object;
}

// Anything but "error" and "warning", so "sound" too, sorts last.
int rank(const std::string& severity) { return severity == "error" ? 0 : severity == "warning" ? 1 : 2; }

std::string counted(const std::string& n, const char* what) { return n + " " + what + (n == "1" ? "" : "s"); }

}  // namespace

CheckReport readCheckReport(const std::string& output) {
    CheckReport report;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        Object object = objectOf(line);
        // Looking up an absent key below inserts an empty value; a map's references survive that,
        // so `type` stays valid.
        const std::string& type = object["type"];
        if (type == "finding") {
            report.rows.push_back({object["path"], object["where"], object["severity"], object["rule"], object["found"],
                                   object["wants"]});
        } else if (type == "cell" && object["errors"] == "0" && object["warnings"] == "0" && object["seams"] == "0") {
            // Only three counts of exactly "0" lead here; a cell with a missing count adds no row.
            report.rows.push_back({object["path"], "", "sound", "", "", ""});
        } else if (type == "run") {
            const long cells = std::strtol(object["cells"].c_str(), nullptr, 10);
            const long sound = std::strtol(object["sound_cells"].c_str(), nullptr, 10);
            // With 3 cells of which 2 are sound this reads "3 cells checked: 2 sound, 1 not". A
            // later run line replaces the headline.
            report.headline = counted(object["cells"], "cell") + " checked: " + std::to_string(sound) + " sound, " +
                              std::to_string(cells - sound) + " not; " + counted(object["errors"], "error") + ", " +
                              counted(object["warnings"], "warning") + ", " + counted(object["seams"], "seam") +
                              (object["seams"] == "1" ? " that does not match" : " that do not match");
        }
    }
    // Stable, so findings of the same severity and path keep the order they were printed in.
    std::stable_sort(report.rows.begin(), report.rows.end(), [](const CheckRow& a, const CheckRow& b) {
        return rank(a.severity) != rank(b.severity) ? rank(a.severity) < rank(b.severity) : a.path < b.path;
    });
    return report;
}

std::string checkReportText(const CheckReport& report) {
    std::string text;
    for (const CheckRow& row : report.rows) {
        text += row.severity == "sound" ? row.path + ": sound\n"
                                        : row.path + ": " + row.where + ": " + row.severity + " " + row.rule + ": " +
                                              row.found + "; wants " + row.wants + "\n";
    }
    return text;
}

std::string pathWithin(const std::string& path, std::string checked) {
    while (checked.size() > 1 && checked.back() == '/') checked.pop_back();
    // Without a slash rfind gives npos, and adding 1 wraps to 0: the whole name is returned.
    if (path == checked) return path.substr(path.rfind('/') + 1);
    if (path.size() > checked.size() && path.compare(0, checked.size(), checked) == 0) {
        // With "/data/cells" checked, "/data/cells/a/b.dt1" becomes "a/b.dt1", while
        // "/data/cells2/b.dt1" has no slash after the prefix and stays whole. The root "/" is
        // itself that slash, hence its exception.
        const std::size_t below = path.find_first_not_of('/', checked.size());
        if (below != std::string::npos && (below > checked.size() || checked == "/")) return path.substr(below);
    }
    return path;
}

}  // namespace harlune_ui
