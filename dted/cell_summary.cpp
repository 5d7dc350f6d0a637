#include "cell_summary.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "digit_field.h"
#include "dtedFunctions.h"
#include "dted_levels.h"

namespace dted {

namespace {

// Header text as a producer left it, without the blanks that pad it.
template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
    std::string text(field, N);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

constexpr const char* kZoneRanges[] = {"0-50", "50-70", "70-75", "75-80", "80-90"};

// The zone of the band [south, south + 1]: the latitude nearest the equator decides.
int zoneOfCellAt(double south) {
    if (!(south >= -90 && south < 90)) return 0;
    return zoneOfCell(static_cast<int>(south)) + 1;
}

// The first edition of the format swapped the UHL's latitude and longitude;
// such files carry N or S at the end of the longitude field.
bool originSwapped(const std::string& lonText) {
    return !lonText.empty() && (lonText.back() == 'N' || lonText.back() == 'S');
}

}  // namespace

ElevationStatistics elevationStatistics(const ElevationGrid& grid, const std::vector<bool>& damagedLines) {
    constexpr int kHighest = std::numeric_limits<short>::max();
    constexpr int kLowest = std::numeric_limits<short>::min();
    ElevationStatistics s;
    int low = kHighest;
    int high = kLowest;
    long long sum = 0;
    for (int line = 0; line < grid.lines; ++line) {
        if (line < static_cast<int>(damagedLines.size()) && damagedLines[line]) continue;
        const short* post = &grid.posts[static_cast<std::size_t>(line) * grid.points];
        // Per line in ints, without branches, so that the loop vectorises:
        // 3601 heights of at most 32767 cannot overflow them.
        int lineSum = 0;
        int voids = 0;
        int lineLow = kHighest;
        int lineHigh = kLowest;
        for (int point = 0; point < grid.points; ++point) {
            const int h = post[point];
            const int isVoid = h == kVoidElevation;
            const int keep = isVoid - 1;  // every bit set for a height, none for a void
            voids += isVoid;
            lineSum += h & keep;
            lineLow = std::min(lineLow, (h & keep) | (kHighest & ~keep));
            lineHigh = std::max(lineHigh, (h & keep) | (kLowest & ~keep));
        }
        sum += lineSum;
        low = std::min(low, lineLow);
        high = std::max(high, lineHigh);
        s.posts += grid.points;
        s.voidPosts += voids;
    }
    if (s.hasHeights()) {
        s.minimum = static_cast<short>(low);
        s.maximum = static_cast<short>(high);
        s.mean = static_cast<double>(sum) / static_cast<double>(s.posts - s.voidPosts);
    }
    return s;
}

std::optional<double> parseAngle(const std::string& text) {
    if (text.size() != 8) return std::nullopt;
    for (int i = 0; i < 7; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    }
    const char hemisphere = text[7];
    if (hemisphere != 'N' && hemisphere != 'S' && hemisphere != 'E' && hemisphere != 'W') return std::nullopt;
    const double degrees =
        std::stoi(text.substr(0, 3)) + std::stoi(text.substr(3, 2)) / 60.0 + std::stoi(text.substr(5, 2)) / 3600.0;
    return hemisphere == 'S' || hemisphere == 'W' ? -degrees : degrees;
}

const char* zoneRange(int zone) { return zone >= 1 && zone <= 5 ? kZoneRanges[zone - 1] : "unknown"; }

std::optional<double> CellSummary::lonExtent() const {
    if (!lonIntervalTenths) return std::nullopt;
    return (lines - 1) * *lonIntervalTenths / 36000.0;
}

std::optional<double> CellSummary::latExtent() const {
    if (!latIntervalTenths) return std::nullopt;
    return (points - 1) * *latIntervalTenths / 36000.0;
}

CellSummary summarizeStore(const ElevationGrid& grid) {
    CellSummary c;
    c.lines = grid.lines;
    c.points = grid.points;
    c.levelDesignator = fieldText(cDSIDTEDLEVEL);
    const std::string& designator = c.levelDesignator;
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
    c.originLat = parseAngle(swapped ? c.originLonText : c.originLatText);
    c.originLon = parseAngle(swapped ? c.originLatText : c.originLonText);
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

    c.tapeLabels = tapeLabelCount();
    c.damage = checkDataRecords(cDATASET, grid.lines, grid.points);
    c.heights = elevationStatistics(grid, c.damage.damaged);
    return c;
}

}  // namespace dted
