/*
 * Builds the at-a-glance summary of a cell by two routes that share the same header step.
 * summarizeStore works from a cell already decoded into a grid, while summarizeFile opens a file
 * and walks its records one by one. Both take the header fields from the global header store, so
 * the summary describes whichever cell was read into it last. Records are checked for damage
 * before their heights are counted, and damaged ones stay out of the statistics. HeightTally
 * gathers the heights line by line and works out the mean at the end.
 */
#include "dted/cell_summary.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "dted/byte_order.h"
#include "dted/cell_file.h"
#include "dted/digit_field.h"
#include "dted/dted_levels.h"
#include "dted/header_check.h"
#include "dted/header_store.h"
#include "dted/record_source.h"
#include "dted/vector_clones.h"
#include "dted/wide_codec.h"

namespace dted {

namespace {

// Header text as a producer left it, without the blanks that pad it.
template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
    // Takes all N bytes, since a fixed-width field need not end in a NUL; a field of nothing but
    // padding comes out empty.
    std::string text(field, N);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

constexpr int kHighest = std::numeric_limits<short>::max();
constexpr int kLowest = std::numeric_limits<short>::min();

constexpr const char* kZoneRanges[] = {"0-50", "50-70", "70-75", "75-80", "80-90"};

// Zones 1 to 5 as people number them; 0 when unknown.
int zoneOfCellAt(double south) { return zoneOfBand(static_cast<int>(south)) + 1; }

// The first edition of the format swapped the UHL's latitude and longitude;
// such files carry N or S at the end of the longitude field.
bool originSwapped(const std::string& lonText) {
    return !lonText.empty() && (lonText.back() == 'N' || lonText.back() == 'S');
}

}  // namespace

// Per line in ints, without branches, so that the loop vectorises (it needs
// SSE4's minimum and maximum of ints, hence the AVX2 clone): 3601 heights of
// at most 32767 cannot overflow them.
DTED_VECTOR_CLONES void HeightTally::addLine(const short* post, int points) {
    LineHeights line;
    for (int point = 0; point < points; ++point) {
        const int h = post[point];
        // A void gives isVoid 1 and keep 0: it adds 0 to the sum and offers 32767 to the minimum
        // and -32768 to the maximum. A height of 250 gives keep -1, all bits set, so 250 itself
        // reaches all three.
        const int isVoid = h == kVoidElevation;
        const int keep = isVoid - 1;  // every bit set for a height, none for a void
        line.voids += isVoid;
        line.sum += h & keep;
        line.low = std::min(line.low, (h & keep) | (kHighest & ~keep));
        line.high = std::max(line.high, (h & keep) | (kLowest & ~keep));
    }
    add(line, points);
}

void HeightTally::addWords(const unsigned char* words, int points) {
    LineHeights line;
    // When the wide path declines, its partly filled line is dropped and the words are decoded and
    // tallied afresh, so a line is counted once. The buffer requires points to be at most
    // kMaxCount.
    if (lineHeightsWide(words, points, line)) return add(line, points);
    static short posts[kMaxCount];
    decodeElevations(words, points, posts);
    addLine(posts, points);
}

void HeightTally::add(const LineHeights& line, int points) {
    sum_ += line.sum;
    low_ = std::min(low_, line.low);
    high_ = std::max(high_, line.high);
    posts_ += points;
    voidPosts_ += line.voids;
}

ElevationStatistics HeightTally::statistics() const {
    ElevationStatistics s;
    s.posts = posts_;
    s.voidPosts = voidPosts_;
    // With no posts, or voids alone, minimum, maximum and mean stay 0 rather than showing the
    // tally's starting extremes, and the mean never divides by zero.
    if (s.hasHeights()) {
        s.minimum = static_cast<short>(low_);
        s.maximum = static_cast<short>(high_);
        s.mean = static_cast<double>(sum_) / static_cast<double>(s.posts - s.voidPosts);
    }
    return s;
}

ElevationStatistics elevationStatistics(const ElevationGrid& grid, const std::vector<bool>& damagedLines) {
    HeightTally tally;
    for (int line = 0; line < grid.lines; ++line) {
        // A line beyond the end of the flags counts as undamaged, which is how an empty vector
        // comes to mean that no line is damaged.
        if (line < static_cast<int>(damagedLines.size()) && damagedLines[line]) continue;
        tally.addLine(&grid.posts[static_cast<std::size_t>(line) * grid.points], grid.points);
    }
    return tally.statistics();
}

std::optional<double> parseAngle(const std::string& text) {
    // The length and digit checks come first so that the substr and stoi calls below cannot throw.
    if (text.size() != 8) return std::nullopt;
    for (int i = 0; i < 7; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    }
    const char hemisphere = text[7];
    if (hemisphere != 'N' && hemisphere != 'S' && hemisphere != 'E' && hemisphere != 'W') return std::nullopt;
    // "0453000N" gives 45 + 30/60 + 0/3600 = 45.5, and the same digits with S give -45.5.
    const double degrees =
        std::stoi(text.substr(0, 3)) + std::stoi(text.substr(3, 2)) / 60.0 + std::stoi(text.substr(5, 2)) / 3600.0;
    return hemisphere == 'S' || hemisphere == 'W' ? -degrees : degrees;
}

const char* zoneRange(int zone) { return zone >= 1 && zone <= 5 ? kZoneRanges[zone - 1] : "unknown"; }

std::optional<double> CellSummary::lonExtent() const {
    if (!lonIntervalTenths) return std::nullopt;
    // N lines have N - 1 gaps, and a degree holds 36000 tenths of an arc-second: 1201 lines at 30
    // tenths span 1200 x 30 / 36000 = 1 degree.
    return (lines - 1) * *lonIntervalTenths / 36000.0;
}

std::optional<double> CellSummary::latExtent() const {
    if (!latIntervalTenths) return std::nullopt;
    return (points - 1) * *latIntervalTenths / 36000.0;
}

bool CellSummary::sound() const {
    // What counts is whether the rule refuses, not its severity: a finding marked as an error does
    // not by itself make the cell unsound.
    for (const auto& finding : header) {
        if (finding.what().refuses) return false;
    }
    return damage.sound();
}

namespace {

// Everything but the records' damage and heights, from the header store.
CellSummary headerSummary(int lines, int points, const HeaderContext& context) {
    CellSummary c;
    c.lines = lines;
    c.points = points;
    c.levelDesignator = fieldText(cDSIDTEDLEVEL);
    const std::string& designator = c.levelDesignator;
    // Only DTED0, DTED1 and DTED2 set a level; any other text leaves it empty, and countsFitLevel
    // is then false.
    if (designator.size() == 5 && designator.compare(0, 4, "DTED") == 0 && designator[4] >= '0' &&
        designator[4] <= '2') {
        c.level = designator[4] - '0';
    }
    c.countsFitLevel = c.level && countsFitLevel(*c.level, c.lines, c.points);
    c.lonIntervalTenths = parseFourDigits(cUHLLONINTERVAL);
    c.latIntervalTenths = parseFourDigits(cUHLLATINTERVAL);

    c.originLatText = fieldText(cUHLORIGLAT);
    c.originLonText = fieldText(cUHLORIGLON);
    const bool swapped = originSwapped(c.originLonText);
    // Only the parsed angles are put right; the two texts stay as the header holds them, so
    // originLatText may show the longitude.
    c.originLat = parseAngle(swapped ? c.originLonText : c.originLatText);
    c.originLon = parseAngle(swapped ? c.originLatText : c.originLonText);
    // floor, not a plain cast, which would round towards zero: -33.5 must give the band starting
    // at -34, not -33.
    if (c.originLat) c.zone = zoneOfCellAt(std::floor(*c.originLat));

    c.uhlSecurityCode = fieldText(cUHLSECCODE);
    c.dsiSecurityCode = fieldText(cDSISECCODE);
    c.producer = fieldText(cDSIPRODUCER);
    c.edition = fieldText(cDSIEDITIONNO);
    c.mergeVersion = fieldText(cDSIMERVERNO);
    c.maintenanceDate = fieldText(cDSIMAINTDATE);
    c.mergeDate = fieldText(cDSIMERDATE);
    c.productSpecification = fieldText(cDSIPRODSPEC);
    c.productSpecificationDate = fieldText(cDSIPRODSPECDATE);
    c.compilationDate = fieldText(cDSICOMPDATE);
    c.verticalDatum = fieldText(cDSIVERTDATUM);
    c.horizontalDatum = fieldText(cDSIHORIDATUM);
    c.partialCell = fieldText(cDSIPARTIALCELL);
    c.releaseMarkings = fieldText(cDSISECCONT);
    c.handling = fieldText(cDSISECHAND);
    c.maintenanceCode = fieldText(cDSIMAINTDESC);
    c.collectionSystem = fieldText(cDSIDIGISYS);
    c.uhlAbsoluteVerticalAccuracy = fieldText(cUHLABSVERTACC);
    c.absoluteHorizontalAccuracy = fieldText(cACCABSHORIACC);
    c.absoluteVerticalAccuracy = fieldText(cACCABSVERTACC);
    c.relativeHorizontalAccuracy = fieldText(cACCRELHORIACC);
    c.relativeVerticalAccuracy = fieldText(cACCRELVERTACC);

    c.tapeLabels = context.tapeLabels;
    c.header = checkStoreHeader(context);
    return c;
}

}  // namespace

CellSummary summarizeStore(const ElevationGrid& grid) {
    CellSummary c = headerSummary(grid.lines, grid.points, lastReadContext());
    // The check reads the raw records in cDATASET, not the grid, so both must still hold the same
    // cell; its flags then tell the statistics which grid lines to skip.
    c.damage = checkDataRecords(cDATASET, grid.lines, grid.points);
    c.heights = elevationStatistics(grid, c.damage.damaged);
    return c;
}

files::Result summarizeFile(const std::string& path, CellSummary& summary, int opened) {
    CellFile file;
    if (files::Result read = file.open(path, opened); !read.ok) return read;
    // Must follow open, which fills the header store this reads. A failed open leaves summary as
    // it was; a record that fails to read later leaves it with the header part alone.
    summary = headerSummary(file.lines(), file.points(), {path, file.dataBytesInFile(), file.tapeLabels()});
    RecordSource records(file, 1);
    DamageTally damage(file.lines());
    HeightTally heights;
    for (int d = 0; d < file.lines(); ++d) {
        const unsigned char* record = records.record(d);
        if (!record) return records.result();
        // check returns true for a damaged record, whose heights are then left out; the offset
        // steps over the bytes ahead of the record's elevations.
        if (!damage.check(record, records.recordLength(), d)) heights.addWords(record + kElevationOffset, file.points());
    }
    summary.damage = damage.report();
    summary.heights = heights.statistics();
    return files::Result::success();
}

}  // namespace dted
