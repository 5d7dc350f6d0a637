/*
 * Checks the three header records of a cell against the DTED layout and against each other, and
 * returns what departs from them as findings, each with a rule, a place and the text found.
 * HeaderCheck makes one pass over the raw bytes: a wrong tag ends it at once, otherwise single
 * fields are judged first, and then the level and zone drawn from the UHL counts and origin drive
 * the checks of intervals, line count and names. A value that cannot be read travels on as an
 * empty optional, and comparisons that need it are skipped. checkStoreHeader runs the same pass on
 * the global store's fields.
 */
#include "dted/header_check.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "dted/digit_field.h"
#include "dted/dted_levels.h"
#include "dted/header_store.h"
#include "dted/producer_fields.h"

namespace dted {

namespace {

using Span = field::Span;

// False for an empty text and for signs or spaces, so the std::stoi calls guarded by it, on two or
// three digits, cannot throw.
bool isDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// An empty text is blank too, and NUL counts as fill beside the space.
bool isBlank(const std::string& text) {
    for (char c : text) {
        if (c != ' ' && c != '\0') return false;
    }
    return true;
}

// Drops fill at the end only: "NA  " becomes "NA", while " NA" keeps its space and fails a
// comparison.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

// An angle of `degreeDigits` digits of degrees, two of minutes, two of
// seconds, with ".S" tenths when `tenths`, then a hemisphere letter from
// `hemispheres`; in seconds, negative south and west.
std::optional<double> angleSeconds(const std::string& text, std::size_t degreeDigits, bool tenths,
                                   const char* hemispheres, int largestDegrees) {
    // The substr calls and indexes below rely on this exact length. A UHL angle takes 3 + 4 + 0 +
    // 1 = 8 characters, a DSI longitude with tenths 3 + 4 + 2 + 1 = 10.
    const std::size_t length = degreeDigits + 4 + (tenths ? 2 : 0) + 1;
    if (text.size() != length) return std::nullopt;
    const std::string degrees = text.substr(0, degreeDigits);
    const std::string minutes = text.substr(degreeDigits, 2);
    const std::string seconds = text.substr(degreeDigits + 2, 2);
    if (!isDigits(degrees) || !isDigits(minutes) || !isDigits(seconds)) return std::nullopt;
    double value = std::stoi(degrees) * 3600.0 + std::stoi(minutes) * 60.0 + std::stoi(seconds);
    if (tenths) {
        if (text[degreeDigits + 4] != '.' || !std::isdigit(static_cast<unsigned char>(text[degreeDigits + 5])))
            return std::nullopt;
        value += (text[degreeDigits + 5] - '0') / 10.0;
    }
    const char hemisphere = text.back();
    // strchr also finds the terminator of its string, so without the second test a NUL byte would
    // pass as a hemisphere.
    if (!std::strchr(hemispheres, hemisphere) || hemisphere == '\0') return std::nullopt;
    // The limit holds for the whole angle and is inclusive: 90 degrees passes as a latitude, 90
    // degrees and one second does not.
    if (std::stoi(minutes) >= 60 || std::stoi(seconds) >= 60 || value > largestDegrees * 3600.0) return std::nullopt;
    // "0450000N" gives 45 * 3600 = 162000, and "0450000S" gives -162000.
    return hemisphere == 'S' || hemisphere == 'W' ? -value : value;
}

constexpr int kLargestLatitude = 90;
constexpr int kLargestLongitude = 180;

// An origin whose halves are read separately, so one can be empty while the other holds a value.
struct Angles {
    std::optional<double> latitude;  // seconds
    std::optional<double> longitude;
    bool swapped = false;
};

// Reads the UHL origin in either order: when the longitude field ends in N or S, it is parsed as
// the latitude and the other field as the longitude. "0450000N" in cUHLORIGLON with "0100000E" in
// cUHLORIGLAT therefore still yields both angles, with swapped set.
Angles uhlOrigin(const unsigned char* header) {
    const auto text = [header](Span s) {
        return std::string(reinterpret_cast<const char*>(header) + s.offset, s.width);
    };
    const std::string lonText = text(field::cUHLORIGLON);
    const std::string latText = text(field::cUHLORIGLAT);
    Angles a;
    a.swapped = !lonText.empty() && (lonText.back() == 'N' || lonText.back() == 'S');
    // The UHL writes latitude with three digits of degrees, like longitude, where the DSI uses
    // two.
    a.latitude = angleSeconds(a.swapped ? lonText : latText, 3, false, "NS", kLargestLatitude);
    a.longitude = angleSeconds(a.swapped ? latText : lonText, 3, false, "EW", kLargestLongitude);
    return a;
}

// Floors toward south and west, so -1800 seconds, half a degree south, gives -1. The small addend
// keeps a quotient that lands a hair under a whole degree from dropping to the degree below.
int wholeDegrees(double seconds) { return static_cast<int>(std::floor(seconds / 3600.0 + 1e-9)); }

// One check of one header. Header and context are borrowed, so both must outlive the object, and
// run moves the findings out, so it is meant for a single call.
class HeaderCheck {
public:
    HeaderCheck(const unsigned char* header, const HeaderContext& context) : header_(header), context_(context) {}

    Findings run() {
        // Without its tags the block is not known to be a header, so the field checks are left out
        // and just the tag findings are returned.
        if (!tagsPresent()) return std::move(findings_);
        formats();
        const auto lines = parseFourDigits(at(field::cUHLLONCOUNT));
        const auto points = parseFourDigits(at(field::cUHLLATCOUNT));
        const std::optional<int> zone = origin();
        counts(lines, points);
        // The level comes from the UHL counts alone; the designator and the file name are then
        // compared with it. 601 lines of 1201 points give Level 1, since fewer lines than at the
        // equator still fit.
        const std::optional<int> level = lines && points ? levelOfCounts(*lines, *points) : std::nullopt;
        designator(level);
        nameLevel(level);
        intervals(level, zone);
        // A level implies that lines holds a value. An origin at 55 N has zone index 1, where
        // Level 1 has 601 lines; the message counts zones from 1 and says zone 2.
        if (level && zone && *lines != kLinesPerZone[*level][*zone]) {
            add(RuleId::CountsZone, field::cUHLLONCOUNT,
                text(field::cUHLLONCOUNT) + " longitude lines where zone " + std::to_string(*zone + 1) + " has " +
                    std::to_string(kLinesPerZone[*level][*zone]));
        }
        length(lines, points);
        name();
        return std::move(findings_);
    }

private:
    // The bytes are not NUL-terminated, so this pointer suits readers of a fixed width such as
    // parseFourDigits; text copies exactly the field's width, NULs included.
    const char* at(Span s) const { return reinterpret_cast<const char*>(header_) + s.offset; }
    std::string text(Span s) const { return std::string(at(s), s.width); }
    std::string quoted(Span s) const { return "\"" + text(s) + "\""; }

    std::string where(Span s) const { return fieldPlace(s, context_.tapeLabels); }

    void add(RuleId rule, Span s, std::string found) { findings_.push_back({rule, where(s), std::move(found)}); }
    // Findings on length or name belong to no field, so "file" stands as their place.
    void addFile(RuleId rule, std::string found) { findings_.push_back({rule, "file", std::move(found)}); }

    bool tagsPresent() {
        const struct {
            Span span;
            const char* tag;
        } tags[] = {{field::cUHL, kUhlTag}, {field::cDSI, kDsiTag}, {field::cACC, kAccTag}};
        // The loop goes on after a mismatch, so a header with two wrong tags reports both.
        bool present = true;
        for (const auto& t : tags) {
            if (text(t.span) != t.tag) {
                add(RuleId::HeaderTag, t.span, quoted(t.span));
                present = false;
            }
        }
        return present;
    }

    // A field of digits, or "NA" where the standard allows it.
    void digits(Span s, bool notAvailableAllowed = false) {
        const std::string value = text(s);
        if (isDigits(value) || (notAvailableAllowed && trimmed(value) == "NA")) return;
        add(RuleId::FieldDigits, s, quoted(s));
    }

    // The last two of the four digits must be a month from 01 to 12: 2413 and 2400 are reported.
    // 0000 is the one exception let through.
    void date(Span s) {
        const std::string value = text(s);
        const bool month = isDigits(value) &&
                           ((std::stoi(value.substr(2)) >= 1 && std::stoi(value.substr(2)) <= 12) || value == "0000");
        if (!month) add(RuleId::FieldDate, s, quoted(s));
    }

    // One finding covers a wrong length, a non-digit, a bad hemisphere and an angle out of range,
    // since angleSeconds refuses them all alike.
    void angle(Span s, std::size_t degreeDigits, bool tenths, const char* hemispheres, int largest) {
        if (!angleSeconds(text(s), degreeDigits, tenths, hemispheres, largest)) add(RuleId::FieldAngle, s, quoted(s));
    }

    // Judges fields one by one, without comparing records. A bad field is recorded and the pass
    // goes on, so it hides none of the later ones.
    void formats() {
        if (text(field::cUHLFIXEDONE) != "1")
            add(RuleId::FieldDigits, field::cUHLFIXEDONE, quoted(field::cUHLFIXEDONE));
        digits(field::cUHLABSVERTACC, true);
        const std::string uhlSecurity = text(field::cUHLSECCODE);
        // Of the three characters only the first is looked at. The NUL test is needed for the same
        // reason as in angleSeconds.
        if (!std::strchr("SCUR", uhlSecurity[0]) || uhlSecurity[0] == '\0')
            add(RuleId::SecurityCode, field::cUHLSECCODE, quoted(field::cUHLSECCODE));
        const std::string dsiSecurity = text(field::cDSISECCODE);
        if (!std::strchr("SCUR", dsiSecurity[0]) || dsiSecurity[0] == '\0')
            add(RuleId::SecurityCode, field::cDSISECCODE, quoted(field::cDSISECCODE));

        const std::string edition = text(field::cDSIEDITIONNO);
        // The digit test must come first, because std::stoi throws on text without a number. 00 is
        // reported, 01 to 99 pass.
        if (!isDigits(edition) || std::stoi(edition) < 1)
            add(RuleId::Edition, field::cDSIEDITIONNO, quoted(field::cDSIEDITIONNO));
        for (Span s : {field::cDSIMAINTDATE, field::cDSIMERDATE, field::cDSIPRODSPECDATE, field::cDSICOMPDATE}) date(s);
        digits(field::cDSIMAINTDESC);
        digits(field::cDSIPRODSPECAM);
        // The text fields a producer sets, by the table harlune-make writes
        // them from; the others have rules of their own above and below.
        if (!followsSyntax(FieldSyntax::Text, text(field::cDSIPRODUCER)))
            add(RuleId::FieldText, field::cDSIPRODUCER, quoted(field::cDSIPRODUCER));
        // Letter fields are reported under MergeVersion, Text and Markings under FieldText, and
        // entries of another syntax are passed over. An entry may cover several spans, each
        // reported by itself.
        for (const ProducerField& f : producerFields()) {
            const bool letter = f.syntax == FieldSyntax::Letter;
            if (!letter && f.syntax != FieldSyntax::Text && f.syntax != FieldSyntax::Markings) continue;
            for (const Span& span : f.spans) {
                if (!followsSyntax(f.syntax, text(span)))
                    add(letter ? RuleId::MergeVersion : RuleId::FieldText, span, quoted(span));
            }
        }

        const std::string vertical = trimmed(text(field::cDSIVERTDATUM));
        // E08: heights above EGM2008, as GDAL names them, which a producer
        // may deliver when asked to keep them.
        if (vertical != "MSL" && vertical != "E96" && vertical != "E08")
            add(RuleId::Datum, field::cDSIVERTDATUM, quoted(field::cDSIVERTDATUM));
        const std::string horizontal = trimmed(text(field::cDSIHORIDATUM));
        if (horizontal != "WGS84" && horizontal != "WGS72")
            add(RuleId::Datum, field::cDSIHORIDATUM, quoted(field::cDSIHORIDATUM));

        // The DSI origin carries tenths, as in "450000.0N" with nine characters; the corners below
        // do not, as in "450000N" with seven.
        angle(field::cDSIORIGLAT, 2, true, "NS", kLargestLatitude);
        angle(field::cDSIORIGLON, 3, true, "EW", kLargestLongitude);
        for (Span s : {field::cDSISWLAT, field::cDSINWLAT, field::cDSINELAT, field::cDSISELAT})
            angle(s, 2, false, "NS", kLargestLatitude);
        for (Span s : {field::cDSISWLON, field::cDSINWLON, field::cDSINELON, field::cDSISELON})
            angle(s, 3, false, "EW", kLargestLongitude);

        if (!isDigits(text(field::cDSIPARTIALCELL)))
            add(RuleId::PartialCell, field::cDSIPARTIALCELL, quoted(field::cDSIPARTIALCELL));

        for (Span s : {field::cACCABSHORIACC, field::cACCABSVERTACC, field::cACCRELHORIACC, field::cACCRELVERTACC})
            digits(s, true);
        const std::string subregions = text(field::cACCMULTIACC);
        // 00 and 02 to 09 pass; 01 and anything from 10 up are reported.
        if (!isDigits(subregions) || std::stoi(subregions) == 1 || std::stoi(subregions) > 9)
            add(RuleId::AccSubregions, field::cACCMULTIACC, quoted(field::cACCMULTIACC));
    }

    // The zone the origin lies in (0 to 4), when the origin can be read.
    std::optional<int> origin() {
        const Angles uhl = uhlOrigin(header_);
        // A swapped origin is reported but still used, so the zone checks go on with it.
        if (uhl.swapped) {
            add(RuleId::OriginSwapped, field::cUHLORIGLON,
                quoted(field::cUHLORIGLON) + " " + quoted(field::cUHLORIGLAT));
        }
        // Either half missing leaves the zone empty, which turns off the checks of line count and
        // longitude interval against a zone. When both halves are missing, the finding is placed
        // at the latitude field and its text shows both.
        if (!uhl.latitude || !uhl.longitude) {
            add(RuleId::OriginUnreadable, uhl.latitude ? field::cUHLORIGLON : field::cUHLORIGLAT,
                quoted(field::cUHLORIGLAT) + " latitude, " + quoted(field::cUHLORIGLON) + " longitude");
            return std::nullopt;
        }
        const auto dsiLat = angleSeconds(text(field::cDSIORIGLAT), 2, true, "NS", kLargestLatitude);
        const auto dsiLon = angleSeconds(text(field::cDSIORIGLON), 3, true, "EW", kLargestLongitude);
        // Differences under one second are accepted, so the DSI's tenths alone raise nothing:
        // 162000.5 against 162000 passes. A DSI origin that cannot be read is skipped, as formats
        // has already reported it.
        if (dsiLat && dsiLon && (std::fabs(*dsiLat - *uhl.latitude) >= 1 || std::fabs(*dsiLon - *uhl.longitude) >= 1)) {
            add(RuleId::UhlDsiOrigin, field::cDSIORIGLAT,
                "UHL says " + text(field::cUHLORIGLAT) + " " + text(field::cUHLORIGLON) + ", DSI " +
                    text(field::cDSIORIGLAT) + " " + text(field::cDSIORIGLON));
        }
        // The zone follows from the southern edge in whole degrees, so 45.5 N counts as 45. An
        // origin at 90 N has no band above it and leaves the zone empty.
        const int zone = zoneOfBand(wholeDegrees(*uhl.latitude));
        return zone < 0 ? std::nullopt : std::optional<int>(zone);
    }

    // What the data area holds, in records of `points` posts, for the messages.
    std::string fileHolds(std::optional<int> points) const {
        // With no byte count or no usable point count, the message simply gets nothing added.
        if (!context_.dataBytes || !points || *points < 1) return "";
        // For 1201 points a record takes 2414 bytes, so 2900000 bytes are 1201 records, 2899214
        // bytes, and a part.
        const std::uint64_t record = recordLength(static_cast<std::size_t>(*points));
        return ", the file holds " + std::to_string(*context_.dataBytes / record) +
               (*context_.dataBytes % record ? " and a part" : "");
    }

    // Compares the two records as text, not as numbers, so "0121" against " 121" is a
    // disagreement. The level test at the end uses the UHL counts alone.
    void counts(std::optional<int> lines, std::optional<int> points) {
        const struct {
            Span uhl, dsi;
            const char* what;
        } pairs[] = {{field::cUHLLONCOUNT, field::cDSILONCOUNT, " longitude lines"},
                     {field::cUHLLATCOUNT, field::cDSILATCOUNT, " points per line"}};
        for (const auto& p : pairs) {
            // A blank DSI count is reported as lacking digits and not as a disagreement as well.
            if (isBlank(text(p.dsi))) {
                add(RuleId::FieldDigits, p.dsi, quoted(p.dsi));
            } else if (text(p.uhl) != text(p.dsi)) {
                // The number of records in the file can help settle a disputed line count. It
                // cannot do so for the points per line, since it is worked out from them.
                const bool lineCount = p.uhl.offset == field::cUHLLONCOUNT.offset;
                add(RuleId::UhlDsiCounts, p.uhl,
                    "UHL says " + text(p.uhl) + p.what + ", DSI " + text(p.dsi) + (lineCount ? fileHolds(points) : ""));
            }
        }
        // Counts that cannot be read and counts that fit no level share this finding, which quotes
        // both fields as they stand.
        if (!lines || !points || !levelOfCounts(*lines, *points)) {
            add(RuleId::CountsLevel, field::cUHLLONCOUNT,
                quoted(field::cUHLLONCOUNT) + " longitude lines of " + quoted(field::cUHLLATCOUNT) + " points");
        }
    }

    // A blank designator has a rule of its own, apart from one that holds something unknown.
    void designator(std::optional<int> countsLevel) {
        const std::string value = text(field::cDSIDTEDLEVEL);
        if (isBlank(value)) {
            add(RuleId::LevelDesignatorBlank, field::cDSIDTEDLEVEL, quoted(field::cDSIDTEDLEVEL));
            return;
        }
        // The field is five characters wide, so value[4] exists. "DTED0" to "DTED2" are known,
        // "DTED3" is not.
        const bool known = value.compare(0, 4, "DTED") == 0 && value[4] >= '0' && value[4] < '0' + kLevelCount;
        if (!known) {
            add(RuleId::LevelDesignator, field::cDSIDTEDLEVEL, quoted(field::cDSIDTEDLEVEL));
        } else if (countsLevel && value[4] - '0' != *countsLevel) {
            add(RuleId::DesignatorCounts, field::cDSIDTEDLEVEL,
                quoted(field::cDSIDTEDLEVEL) + " with the counts of Level " + std::to_string(*countsLevel));
        }
    }

    // For each pair the DSI field is tested first, then the UHL value. A UHL field that is not a
    // number can so give two findings, one for differing from the DSI and one for its digits.
    void intervals(std::optional<int> level, std::optional<int> zone) {
        const struct {
            Span uhl, dsi;
            bool longitude;
        } pairs[] = {{field::cUHLLONINTERVAL, field::cDSILONINTERVAL, true},
                     {field::cUHLLATINTERVAL, field::cDSILATINTERVAL, false}};
        for (const auto& p : pairs) {
            const char* what = p.longitude ? " longitude interval" : " latitude interval";
            // A conversion scales all four interval fields, so one that is
            // not a number refuses it; the check says so alike.
            if (!parseFourDigits(at(p.dsi))) {
                add(RuleId::IntervalDigits, p.dsi, quoted(p.dsi) + " as the DSI" + what);
            } else if (text(p.uhl) != text(p.dsi)) {
                add(RuleId::UhlDsiIntervals, p.uhl, "UHL says " + text(p.uhl) + ", DSI " + text(p.dsi) + what);
            }
            const auto value = parseFourDigits(at(p.uhl));
            if (!value) {
                add(RuleId::IntervalDigits, p.uhl, quoted(p.uhl) + what);
                continue;
            }
            // Zero stands apart from other wrong intervals because convertibleOnTrust looks for
            // this rule. Its comparison with the level is skipped, as it could only repeat the
            // finding.
            if (*value == 0) {
                add(RuleId::IntervalZero, p.uhl, quoted(p.uhl) + what);
                continue;
            }
            // The latitude interval depends on the level alone and is compared even when the
            // origin cannot be read; the longitude interval needs the zone too.
            if (!level || (p.longitude && !zone)) continue;
            // Both are in tenths of an arc-second: Level 1 wants 30 in latitude, and at zone index
            // 1 it wants 30 * 1200 / 600 = 60 in longitude.
            const int wanted = p.longitude ? lonIntervalTenths(*level, *zone) : kLatIntervalTenths[*level];
            if (*value != wanted) {
                std::string expected = std::to_string(wanted);
                // 60 becomes "0060", the form of the field quoted beside it. The largest interval,
                // 1800 for Level 0 in the last zone, has four digits, so the subtraction does not
                // wrap.
                expected = std::string(kDigitFieldWidth - expected.size(), '0') + expected;
                add(RuleId::IntervalLevelZone, p.uhl,
                    quoted(p.uhl) + what + " where Level " + std::to_string(*level) +
                        (p.longitude ? " in zone " + std::to_string(*zone + 1) : std::string()) + " has " + expected);
            }
        }
    }

    void length(std::optional<int> lines, std::optional<int> points) {
        // A count of 0 is passed over here because the level check has already reported it.
        if (!context_.dataBytes || !lines || !points || *lines < 1 || *points < 1) return;
        const std::uint64_t wanted = dataAreaLength(*lines, *points);
        if (*context_.dataBytes == wanted) return;
        // The sizes are unsigned, so the surplus is subtracted only when the file is the longer
        // one.
        const bool longer = *context_.dataBytes > wanted;
        addFile(RuleId::FileLength,
                std::to_string(*context_.dataBytes) + " bytes of records where " + std::to_string(*lines) +
                    " lines of " + std::to_string(*points) + " points take " + std::to_string(wanted) +
                    (longer ? " (" + std::to_string(*context_.dataBytes - wanted) + " bytes more)" : " (cut short)"));
    }

    // Looks only at extensions of the form ".dt" and one more character, in either case; a cell
    // named otherwise raises nothing.
    void nameLevel(std::optional<int> countsLevel) {
        const std::string extension = std::filesystem::path(context_.path).extension().string();
        if (!countsLevel || extension.size() != 4 || std::tolower(static_cast<unsigned char>(extension[1])) != 'd' ||
            std::tolower(static_cast<unsigned char>(extension[2])) != 't')
            return;
        // A last character that is not a digit gives a number outside 0 to 2, which isKnownLevel
        // rejects, so ".dtx" is left alone.
        const int named = extension[3] - '0';
        if (isKnownLevel(named) && named != *countsLevel) {
            addFile(RuleId::NameLevel, "named " + std::filesystem::path(context_.path).filename().string() +
                                           " with the counts of Level " + std::to_string(*countsLevel));
        }
    }

    // e010/n45.dt1 holds the cell at 45 N 10 E, as producers file them.
    void name() {
        const auto origin = headerOrigin(header_);
        if (!origin || context_.path.empty()) return;
        const std::filesystem::path path(context_.path);
        const std::string stem = path.stem().string();
        const std::string folder = path.parent_path().filename().string();
        // Has three outcomes: empty when the text does not follow the pattern, otherwise whether
        // its degrees equal the origin's. "s46" reads as -46 and matches a southern edge at 46 S.
        const auto named = [](const std::string& text, std::size_t digits, char positive, char negative,
                              int value) -> std::optional<bool> {
            // The size test also keeps text[0] from being read in an empty folder name, as for a
            // bare "n45.dt1".
            if (text.size() != digits + 1 || !isDigits(text.substr(1))) return std::nullopt;
            const char hemisphere = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
            if (hemisphere != positive && hemisphere != negative) return std::nullopt;
            const int degrees = std::stoi(text.substr(1)) * (hemisphere == negative ? -1 : 1);
            return degrees == value;
        };
        const auto latitudeNamed = named(stem, 2, 'n', 's', origin->latitude);
        const auto longitudeNamed = named(folder, 3, 'e', 'w', origin->longitude);
        // One contradiction is enough; a stem or folder that follows no pattern has no say.
        if ((latitudeNamed && !*latitudeNamed) || (longitudeNamed && !*longitudeNamed)) {
            addFile(RuleId::NameOrigin, "named " + (folder.empty() ? "" : folder + "/") + path.filename().string() +
                                            ", origin " + text(field::cUHLORIGLAT) + " " + text(field::cUHLORIGLON));
        }
    }

    const unsigned char* header_;
    const HeaderContext& context_;
    Findings findings_;
};

}  // namespace

// Gives the place as it lies in the file, so the labels in front are added: offset 47 behind two
// labels is shown as 47 + 2 * 80 = 207. The name is looked up by the offset without labels, and an
// offset where no field starts is given as a bare number.
std::string fieldPlace(Span span, int tapeLabels) {
    const std::size_t offset = span.offset + static_cast<std::size_t>(tapeLabels) * kTapeLabelLength;
    for (const auto& f : kHeaderFields) {
        // The + 1 leaves out the first character of the stored name.
        if (f.offset == span.offset) return std::string(f.name + 1) + " at offset " + std::to_string(offset);
    }
    return "offset " + std::to_string(offset);
}

// header must point at the UHL record, past any tape labels, with kHeaderLength bytes behind it;
// the context's label count shifts only the offsets shown.
Findings checkHeader(const unsigned char* header, const HeaderContext& context) {
    return HeaderCheck(header, context).run();
}

// The caller provides kHeaderLength bytes. The fields follow each other without gaps up to 3359 +
// 69 = 3428, so a buffer that starts uninitialised ends up fully written.
void storeHeaderBytes(unsigned char* header) {
    for (const auto& f : kHeaderFields) std::memcpy(header + f.offset, f.store, f.width);
}

Findings checkStoreHeader(const HeaderContext& context) {
    unsigned char header[kHeaderLength];
    storeHeaderBytes(header);
    return checkHeader(header, context);
}

// A zero interval is the one finding that stops a conversion here; other findings, or none, give
// true.
bool convertibleOnTrust(const Findings& findings) {
    for (const auto& finding : findings) {
        if (finding.rule == RuleId::IntervalZero) return false;
    }
    return true;
}

// Accepts the UHL fields in either order, as uhlOrigin does, and floors to whole degrees:
// "0103000E" gives 10, and "0003000S" gives -1. Empty when either half cannot be read.
std::optional<Origin> headerOrigin(const unsigned char* header) {
    const Angles a = uhlOrigin(header);
    if (!a.latitude || !a.longitude) return std::nullopt;
    return Origin{wholeDegrees(*a.latitude), wholeDegrees(*a.longitude)};
}

}  // namespace dted
