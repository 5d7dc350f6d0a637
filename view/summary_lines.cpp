/*
 * Turns a cell's summary into labelled lines of text and lays them out in columns. summaryLines
 * builds the label and value pairs, with small formatters putting into words what is absent or
 * unreadable. alignedText then pads the labels so that the values start at the column valueColumn
 * works out, and wrappedText breaks long lines, keeping continuations under the values when given
 * that same column as its indent. Nothing is kept between calls, and widths are counted in bytes
 * throughout.
 */
#include "view/summary_lines.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

namespace view {

namespace {

// `format` must consume exactly one double, so whole numbers go through it as doubles too. Text
// beyond 63 characters is cut off.
std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Tenths of a second become seconds without trailing zeros: 30 gives 3", 15 gives 1.5".
std::string arcSeconds(const std::optional<int>& tenths) {
    return tenths ? formatted("%g\"", *tenths / 10.0) : std::string("unreadable");
}

std::string angleText(const std::optional<double>& angle, char positive, char negative) {
    return angle ? degreesText(*angle, positive, negative) : std::string("unreadable");
}

std::string extentText(const std::optional<double>& extent) { return extent ? formatted("%g", *extent) : "?"; }

std::string levelText(const dted::CellSummary& s) {
    const std::string fit = s.countsFitLevel ? "counts fit it" : "counts do not fit it";
    if (!s.level) return "unknown (DSI says \"" + s.levelDesignator + "\"), " + fit;
    return std::to_string(*s.level) + " (" + s.levelDesignator + "), " + fit;
}

// The minimum, maximum and mean are printed only once hasHeights() confirms there is a height
// behind them.
std::string heightsText(const dted::ElevationStatistics& h) {
    if (!h.hasHeights()) return "no heights (every post void)";
    return std::to_string(h.minimum) + " to " + std::to_string(h.maximum) + " m, mean " + formatted("%.3f", h.mean) +
           " m";
}

std::string headerText(const dted::Findings& findings) {
    if (findings.empty()) return "every field as the standard wants";
    int errors = 0;
    std::string list;
    for (const auto& f : findings) {
        // The bool adds 1 for an error and 0 otherwise; whatever is not an error is counted as a
        // warning below.
        errors += f.isError();
        // Each entry brings its own leading "; ", so the list can follow the counts directly: "1
        // error, 2 warnings; ...".
        list += "; " + std::string(dted::severityName(f.what().severity)) + " " + f.what().name + " (" + f.where +
                "): " + f.found;
    }
    const auto count = [](int n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
    return count(errors, "error") + ", " + count(static_cast<int>(findings.size()) - errors, "warning") + list;
}

bool twoDigits(const std::string& text, std::size_t at, int& value) {
    // The length is tested first, so neither index runs past the end. The casts matter because
    // isdigit is undefined for negative char values. On failure `value` keeps what it had.
    if (text.size() < at + 2 || !std::isdigit(static_cast<unsigned char>(text[at])) ||
        !std::isdigit(static_cast<unsigned char>(text[at + 1]))) {
        return false;
    }
    value = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return true;
}

// "00 (complete)", "99 (99 % of the cell holds data)", else as written.
std::string partialCellText(const std::string& indicator) {
    int percent = 0;
    if (indicator.size() != 2 || !twoDigits(indicator, 0, percent)) return indicator;
    if (percent == 0) return indicator + " (complete)";
    return indicator + " (" + std::to_string(percent) + " % of the cell holds data)";
}

// A YYMM date as "9908 (1999-08)", "0000 (none)", else as written. Two-digit
// years before 50 are this century's.
std::string dateText(const std::string& yymm) {
    int year = 0;
    int month = 0;
    if (yymm.size() != 4 || !twoDigits(yymm, 0, year) || !twoDigits(yymm, 2, month)) return yymm;
    // This has to come before the month check, which would otherwise hand "0000" back without
    // "(none)".
    if (year == 0 && month == 0) return yymm + " (none)";
    if (month < 1 || month > 12) return yymm;
    // The century turns at 50: "4912" reads 2049-12 and "5001" reads 1950-01. The month is an int
    // that formatted takes as a double, hence the format without decimals.
    return yymm + " (" + std::to_string(year < 50 ? 2000 + year : 1900 + year) + formatted("-%02.0f", month) + ")";
}

}  // namespace

// The sign moves into the letter: -33.5 with 'N' and 'S' gives "33.500000 S". Zero takes the
// positive letter.
std::string degreesText(double angle, char positive, char negative) {
    return formatted("%.6f", angle < 0 ? -angle : angle) + " " + (angle < 0 ? negative : positive);
}

// "U (UHL: U)", then the markings and handling a producer gave.
std::string securityText(const dted::CellSummary& s) {
    std::string text = s.dsiSecurityCode + " (UHL: " + s.uhlSecurityCode + ")";
    if (!s.releaseMarkings.empty()) text += ", markings " + s.releaseMarkings;
    if (!s.handling.empty()) text += ", handling " + s.handling;
    return text;
}

std::string metres(const std::string& accuracy) {
    // Only a field made up wholly of digits counts as a number; going through an integer drops
    // leading zeros, so "0030" becomes "30 m". Text such as "NA" is shown as written.
    const bool known = !accuracy.empty() && accuracy.find_first_not_of("0123456789") == std::string::npos;
    return known ? std::to_string(std::stoi(accuracy)) + " m" : accuracy.empty() ? "blank" : accuracy;
}

bool anyAccuracy(const dted::CellSummary& s) {
    for (const std::string* a :
         {&s.uhlAbsoluteVerticalAccuracy, &s.absoluteHorizontalAccuracy, &s.absoluteVerticalAccuracy,
          &s.relativeHorizontalAccuracy, &s.relativeVerticalAccuracy}) {
        if (!a->empty() && *a != "NA") return true;
    }
    return false;
}

// "absolute 30 m horizontal, 5 m vertical (UHL: 5 m); relative NA, NA".
std::string accuracyText(const dted::CellSummary& s) {
    return "absolute " + metres(s.absoluteHorizontalAccuracy) + " horizontal, " + metres(s.absoluteVerticalAccuracy) +
           " vertical (UHL: " + metres(s.uhlAbsoluteVerticalAccuracy) + "); relative " +
           metres(s.relativeHorizontalAccuracy) + " horizontal, " + metres(s.relativeVerticalAccuracy) + " vertical";
}

std::vector<SummaryLine> summaryLines(const dted::CellSummary& s) {
    const dted::ElevationStatistics& h = s.heights;
    // The order here is the order shown.
    std::vector<SummaryLine> lines = {
        {"level", levelText(s)},
        {"origin", angleText(s.originLat, 'N', 'S') + ", " + angleText(s.originLon, 'E', 'W') + " (" + s.originLatText +
                       " " + s.originLonText + ", south-west corner)"},
        {"extent", extentText(s.lonExtent()) + " x " + extentText(s.latExtent()) + " degrees (longitude x latitude)"},
        {"posts", std::to_string(s.lines) + " lines x " + std::to_string(s.points) + " points"},
        {"intervals", arcSeconds(s.lonIntervalTenths) + " longitude, " + arcSeconds(s.latIntervalTenths) + " latitude"},
        {"latitude zone", s.zone ? std::to_string(s.zone) + " (" + dted::zoneRange(s.zone) + " degrees)" : "unknown"},
        {"producer", s.producer},
        {"edition", s.edition + ", merge version " + s.mergeVersion},
        {"standard", s.productSpecification + ", dated " + s.productSpecificationDate},
        {"dates", "maintenance " + dateText(s.maintenanceDate) + ", merge " + dateText(s.mergeDate) + ", compilation " +
                      dateText(s.compilationDate)},
        {"datums", "horizontal " + s.horizontalDatum + ", vertical " + s.verticalDatum},
        {"security", securityText(s)},
        {"partial cell", partialCellText(s.partialCell)},
        {"elevation", heightsText(h)},
        {"void posts", std::to_string(h.voidPosts) + formatted(" (%.2f %%)", h.voidPercent())},
        {"damaged records", s.damage.sound() ? "none" : s.damage.describe()},
        {"header", headerText(s.header)},
        {"tape labels", s.tapeLabels ? std::to_string(s.tapeLabels) : "none"},
    };
    // What a producer gave beyond the usual, after the security line; the
    // lines are left out where the cell says nothing (blank, NA).
    auto after =
        std::find_if(lines.begin(), lines.end(), [](const SummaryLine& l) { return l.label == "security"; }) + 1;
    // Inserting invalidates iterators into the vector, so `after` is renewed from insert's result
    // and then points behind the new line; accuracy thus follows collection. The search above
    // relies on a line labelled "security" being in the list.
    if (!s.collectionSystem.empty()) after = lines.insert(after, {"collection", s.collectionSystem}) + 1;
    if (anyAccuracy(s)) lines.insert(after, {"accuracy", accuracyText(s)});
    return lines;
}

std::size_t valueColumn(const std::vector<SummaryLine>& lines) {
    std::size_t width = 0;
    for (const auto& line : lines) width = std::max(width, line.label.size());
    // Two spaces of indent, the longest label and a gap of two: with "damaged records" (15) the
    // values start at column 19.
    return 2 + width + 2;
}

std::string alignedText(const std::vector<SummaryLine>& lines) {
    const std::size_t column = valueColumn(lines);
    std::string text;
    for (const auto& line : lines) {
        // The padding cannot go below two spaces, as `column` comes from the longest of these same
        // labels. For "level" and column 19 it is 12.
        text += "  " + line.label + std::string(column - 2 - line.label.size(), ' ') + line.value + "\n";
    }
    return text;
}

namespace {

// In UTF-8 the second and later bytes of a character have the form 10xxxxxx.
bool continuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// One line broken as wrappedText says; `indent` is below `columns`.
std::string wrappedLine(std::string line, std::size_t columns, std::size_t indent) {
    std::string text;
    const std::string margin(indent, ' ');
    while (line.size() > columns) {
        // The search includes position `columns` itself, so a word ending exactly at the limit
        // still fits. With columns 10 and indent 4, "  ab  cdef ghi" is cut at 10, leaving "  ab
        // cdef" and then "    ghi".
        std::size_t cut = line.rfind(' ', columns);
        // No break before the margin's column, nor in the line's own indent:
        // a label stays beside its value.
        const std::size_t start = std::max(line.find_first_not_of(' '), indent);
        if (cut == std::string::npos || cut <= start) {
            // With no usable space the text is cut at the limit, moving back where that would
            // split a UTF-8 character.
            cut = columns;
            while (cut > start + 1 && continuesCharacter(line[cut])) --cut;
        }
        text += line.substr(0, line.find_last_not_of(' ', cut - 1) + 1) + "\n";
        const std::size_t rest = line.find_first_not_of(' ', cut);
        // Only spaces were left, so no blank continuation line is added.
        if (rest == std::string::npos) return text;
        // The cut lies beyond `indent`, so at least one more byte is removed than the margin adds,
        // and the loop ends.
        line = margin + line.substr(rest);
    }
    return text + line + "\n";
}

}  // namespace

std::string wrappedText(const std::string& text, std::size_t columns, std::size_t indent) {
    // Leaves room for at least one byte beside the margin; wrappedLine needs this to make
    // progress.
    columns = std::max(columns, indent + 1);
    std::string wrapped;
    std::size_t at = 0;
    while (at < text.size()) {
        // A last line without a newline ends at the text's end, and gains a newline in the result.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        wrapped += wrappedLine(text.substr(at, end - at), columns, indent);
        at = end + 1;
    }
    return wrapped;
}

}  // namespace view
