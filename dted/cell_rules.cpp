/*
 * Holds the fixed table of rules and turns findings into text by looking their rules up in it. A
 * finding carries just its rule's id, the place and what was found; severity, name, the wanted
 * value and whether a conversion is refused come from the table, so changing a row changes every
 * report that uses it. The last column is prose and checks nothing: the height limits and the
 * counts it quotes must be kept in step by hand with the code that tests them.
 */
#include "dted/cell_rules.h"

namespace dted {

namespace {

// Short names keep the severity column narrow. Severity and the flag after it are separate
// choices: each refusing rule here is an error, but many errors, such as record-checksum, do not
// refuse.
constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;

// Warnings are for what real producers' cells are known to carry (blank or
// NUL-padded fields, GDAL's partial-cell indicator 99 on complete cells,
// first-edition swapped origins) or what only some users mind; errors for
// what makes a cell wrong. Only the errors that would make a converted cell
// wrong or unreadable refuse a conversion.
const std::vector<Rule> kRules = {
    {RuleId::RecordSentinel, "record-sentinel", E, false, "0xAA"},
    {RuleId::RecordBlockCount, "record-block-count", E, false, "the record's index from the west"},
    {RuleId::RecordLongitudeCount, "record-longitude-count", E, false, "the record's index from the west"},
    {RuleId::RecordLatitudeCount, "record-latitude-count", E, false, "0, a line from the cell's southern edge"},
    {RuleId::RecordChecksum, "record-checksum", E, false, "the sum of the record's other bytes"},
    {RuleId::HeaderTag, "header-tag", E, true, "UHL, DSI and ACC records of 80, 648 and 2700 bytes"},
    {RuleId::FieldDigits, "field-digits", W, false, "digits (or NA where the accuracy is not known)"},
    {RuleId::FieldDate, "field-date", W, false, "YYMM with a month from 01 to 12, or 0000"},
    {RuleId::FieldAngle, "field-angle", W, false, "degrees, minutes and seconds in range, then N, S, E or W"},
    {RuleId::SecurityCode, "security-code", W, false, "S, C, U or R"},
    {RuleId::Datum, "datum", W, false, "WGS84 (or WGS72) horizontal, MSL, E96 or E08 vertical"},
    {RuleId::Edition, "edition", W, false, "an edition from 01 to 99"},
    {RuleId::LevelDesignator, "level-designator", E, true, "DTED0, DTED1 or DTED2"},
    {RuleId::LevelDesignatorBlank, "level-designator-blank", W, false, "DTED0, DTED1 or DTED2"},
    {RuleId::DesignatorCounts, "designator-counts", W, false, "the level whose counts the cell has"},
    {RuleId::PartialCell, "partial-cell", W, false, "00 for a complete cell, else 01 to 99"},
    {RuleId::AccSubregions, "acc-subregions", W, false, "00, or 02 to 09 accuracy subregions"},
    {RuleId::FieldText, "field-text", W, false,
     "printable ASCII from the field's first byte (producer, handling, collection system); capital letters or "
     "digits as the release markings"},
    {RuleId::MergeVersion, "merge-version", W, false, "one capital letter, A for a first version"},
    {RuleId::OriginUnreadable, "origin-unreadable", E, true,
     "the UHL's origin as DDDMMSSH: latitude up to 090, longitude up to 180"},
    {RuleId::OriginSwapped, "origin-swapped", W, false, "longitude first, then latitude (first edition swapped them)"},
    {RuleId::UhlDsiOrigin, "uhl-dsi-origin", E, false, "the same origin in the UHL and the DSI"},
    {RuleId::UhlDsiCounts, "uhl-dsi-counts", E, true, "the same counts in the UHL and the DSI"},
    {RuleId::UhlDsiIntervals, "uhl-dsi-intervals", E, true, "the same intervals in the UHL and the DSI"},
    {RuleId::IntervalDigits, "interval-digits", E, true, "four digits, the interval in tenths of an arc-second"},
    {RuleId::IntervalZero, "interval-zero", E, true, "an interval of at least one tenth of an arc-second"},
    {RuleId::IntervalLevelZone, "interval-level-zone", E, true, "the intervals of the cell's level and zone"},
    {RuleId::CountsLevel, "counts-level", E, false, "121, 1201 or 3601 points of 2 lines or more"},
    {RuleId::CountsZone, "counts-zone", W, false, "as many longitude lines as the latitude zone has"},
    {RuleId::NameOrigin, "name-origin", W, false, "a name and folder naming the origin: e010/n45.dt1 at 45 N 10 E"},
    // Every program takes a cell's level from its name, so a name of another
    // level makes a cell no program converts.
    {RuleId::NameLevel, "name-level", E, false, "a name ending in .dt0, .dt1 or .dt2 as the counts' level"},
    {RuleId::FileLength, "file-length", E, true, "exactly the records the counts say, nothing after them"},
    {RuleId::PartialCellVoids, "partial-cell-voids", W, false, "a partial-cell indicator that fits the void posts"},
    {RuleId::HeightRange, "height-range", W, false, "heights from -12000 to 9000 m"},
    {RuleId::VoidShare, "void-share", E, false, "no more void posts than --max-void allows"},
    {RuleId::Seam, "seam", E, false, "equal posts on the edge two neighbouring cells share"},
    {RuleId::Unreadable, "unreadable", E, true, "a file that can be read"},
};

}  // namespace

// Hands out the table itself rather than a copy; it is const, so references to its rows stay valid
// while the program runs.
const std::vector<Rule>& allRules() { return kRules; }

// The id's numeric value is the row's index, with no search and no check against the id stored in
// the row. Rows must therefore stand in the order of the RuleId values. A rule added to one but
// not at the same position in the other would give later findings the wrong name, severity and
// refusal.
const Rule& ruleOf(RuleId id) { return kRules[static_cast<std::size_t>(id)]; }

// Whatever is not an error reads as a warning, so a third severity would need its own case here.
const char* severityName(Severity severity) { return severity == Severity::Error ? "error" : "warning"; }

// A cell with posts at -15000 and 9500 gives "file: warning height-range: 2 posts from -15000 to
// 9500 m; wants heights from -12000 to 9000 m". The cell's path is not part of the line.
std::string Finding::line() const {
    const Rule& rule = what();
    return where + ": " + severityName(rule.severity) + " " + rule.name + ": " + found + "; wants " + rule.wants;
}

// Joins the findings that refuse a conversion into one line, in the order given, with "; " between
// them. An empty string means that none refuses, even if the list holds errors.
std::string refusalText(const Findings& findings) {
    std::string text;
    for (const auto& finding : findings) {
        // The rule's flag decides, not its severity: a file-length finding is kept, while a
        // record-checksum one is passed over though both are errors.
        if (!finding.what().refuses) continue;
        text += (text.empty() ? "" : "; ") + std::string(finding.what().name) + ": " + finding.found + " (" +
                finding.where + "), wants " + finding.what().wants;
    }
    return text;
}

}  // namespace dted
