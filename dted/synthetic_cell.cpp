#include "synthetic_cell.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "byte_order.h"
#include "digit_field.h"
#include "dtedFunctions.h"
#include "dted_levels.h"

namespace dted {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kTenthsPerDegree = 36000;
constexpr int kLargestInterval = 9999;

void put(char* field, std::size_t width, const char* value) {
    std::memset(field, ' ', width);
    std::memcpy(field, value, std::min(width, std::strlen(value)));
}

template <std::size_t N>
void put(char (&field)[N], const char* value) {
    put(field, N, value);
}

// One degree spread over the posts, in tenths of an arc-second, kept a
// multiple of 3 so that every made-up Level 1 cell converts.
int intervalFor(int posts) {
    int interval = posts > 1 ? kTenthsPerDegree / (posts - 1) : kLargestInterval;
    if (interval > kLargestInterval) interval = kLargestInterval;
    return interval - interval % 3;
}

// A cell with a known level's points carries its level's and zone's
// intervals whatever its count of lines, as a producer's partial cell would.
bool hasLevelIntervals(const SyntheticCell& cell) {
    const int level = cell.level - '0';
    return isKnownLevel(level) && zoneOfBand(cell.originLatDegrees) >= 0 && cell.latPoints == kPointsPerLine[level];
}

int lonIntervalOf(const SyntheticCell& cell) {
    if (!hasLevelIntervals(cell)) return intervalFor(cell.lonLines);
    return lonIntervalTenths(cell.level - '0', zoneOfBand(cell.originLatDegrees));
}

int latIntervalOf(const SyntheticCell& cell) {
    return hasLevelIntervals(cell) ? kLatIntervalTenths[cell.level - '0'] : intervalFor(cell.latPoints);
}

std::string degrees(int value, int digits, char positive, char negative, const char* tail) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*d0000%s%c", digits, std::abs(value), tail, value < 0 ? negative : positive);
    return text;
}

void fillHeader(const SyntheticCell& cell) {
    for (const auto& f : kHeaderFields) std::memset(f.store, ' ', f.width);
    const int lat = cell.originLatDegrees;
    const int lon = cell.originLonDegrees;
    const std::string swLat = degrees(lat, 2, 'N', 'S', "");
    const std::string nLat = degrees(lat + 1, 2, 'N', 'S', "");
    const std::string wLon = degrees(lon, 3, 'E', 'W', "");
    const std::string eLon = degrees(lon + 1, 3, 'E', 'W', "");

    put(cUHL, "UHL");
    put(cUHLFIXEDONE, "1");
    put(cUHLORIGLON, wLon.c_str());
    put(cUHLORIGLAT, ("0" + swLat).c_str());
    writeFourDigits(lonIntervalOf(cell), cUHLLONINTERVAL);
    writeFourDigits(latIntervalOf(cell), cUHLLATINTERVAL);
    put(cUHLABSVERTACC, "NA");
    put(cUHLSECCODE, "U");
    writeFourDigits(cell.lonLines, cUHLLONCOUNT);
    writeFourDigits(cell.latPoints, cUHLLATCOUNT);
    put(cUHLMULTIACC, "0");

    put(cDSI, "DSI");
    put(cDSISECCODE, "U");
    put(cDSIDTEDLEVEL, (std::string("DTED") + cell.level).c_str());
    put(cDSIEDITIONNO, "01");
    put(cDSIMERVERNO, "A");
    put(cDSIMAINTDATE, "0000");
    put(cDSIMERDATE, "0000");
    put(cDSIMAINTDESC, "0000");
    put(cDSIPRODUCER, "HARLUNE");
    put(cDSIPRODSPEC, "PRF89020B");
    put(cDSIPRODSPECAM, "00");
    put(cDSIPRODSPECDATE, "0005");
    put(cDSIVERTDATUM, "MSL");
    put(cDSIHORIDATUM, "WGS84");
    put(cDSIDIGISYS, "SYNTHETIC");
    put(cDSICOMPDATE, "2612");
    put(cDSIORIGLAT, degrees(lat, 2, 'N', 'S', ".0").c_str());
    put(cDSIORIGLON, degrees(lon, 3, 'E', 'W', ".0").c_str());
    put(cDSISWLAT, swLat.c_str());
    put(cDSISWLON, wLon.c_str());
    put(cDSINWLAT, nLat.c_str());
    put(cDSINWLON, wLon.c_str());
    put(cDSINELAT, nLat.c_str());
    put(cDSINELON, eLon.c_str());
    put(cDSISELAT, swLat.c_str());
    put(cDSISELON, eLon.c_str());
    put(cDSIORIENTANG, "0000000.0");
    writeFourDigits(latIntervalOf(cell), cDSILATINTERVAL);
    writeFourDigits(lonIntervalOf(cell), cDSILONINTERVAL);
    writeFourDigits(cell.latPoints, cDSILATCOUNT);
    writeFourDigits(cell.lonLines, cDSILONCOUNT);
    put(cDSIPARTIALCELL, "00");

    put(cACC, "ACC");
    put(cACCABSHORIACC, "NA");
    put(cACCABSVERTACC, "NA");
    put(cACCRELHORIACC, "NA");
    put(cACCRELVERTACC, "NA");
    put(cACCMULTIACC, "00");
}

double fraction(int index, int count) { return count > 1 ? static_cast<double>(index) / (count - 1) : 0.0; }

}  // namespace

int level1LinesAt(int originLatDegrees) {
    // A southern cell reaches toward the pole from its northern edge.
    const int poleward = originLatDegrees >= 0 ? originLatDegrees : -originLatDegrees - 1;
    if (poleward < 50) return 1201;
    if (poleward < 70) return 601;
    if (poleward < 75) return 401;
    if (poleward < 80) return 301;
    return 201;
}

short syntheticElevation(const SyntheticCell& cell, int line, int point) {
    const double x = fraction(line, cell.lonLines);
    const double y = fraction(point, cell.latPoints);
    if (cell.voidPatch && x >= 0.40 && x <= 0.45 && y >= 0.60 && y <= 0.66) return kVoidElevation;
    const double height =
        300.0 + 500.0 * std::sin(2 * kPi * x) * std::cos(2 * kPi * y) + 100.0 * std::sin(9 * x + 4 * y) - 400.0 * y;
    return static_cast<short>(std::lround(height));
}

void fillSyntheticCell(const SyntheticCell& cell) {
    fillHeader(cell);
    const std::size_t length = recordLength(static_cast<std::size_t>(cell.latPoints));
    for (int line = 0; line < cell.lonLines; ++line) {
        unsigned char* record = cDATASET + static_cast<std::size_t>(line) * length;
        record[kRecSentOffset] = kRecSent;
        writeBigEndian24(static_cast<std::uint32_t>(line), record + kBlockCountOffset);
        writeBigEndian16(static_cast<std::uint32_t>(line), record + kLonCountOffset);
        writeBigEndian16(0, record + kLatCountOffset);
        for (int point = 0; point < cell.latPoints; ++point) {
            encodeElevation(syntheticElevation(cell, line, point), record + kElevationOffset + 2 * point);
        }
        const std::size_t checked = length - kCheckSumLength;
        writeBigEndian32(sumOfBytes(record, checked), record + checked);
    }
    DATASETLENGTH = static_cast<int>(dataAreaLength(cell.lonLines, cell.latPoints));
}

}  // namespace dted
