// What a cell holds at a glance: where it lies, how it is sampled, who made
// it, its heights and whether its records are sound. Shared by harlune-info
// and the preview window, so both say the same.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "dted/cell_rules.h"
#include "dted/elevation_grid.h"
#include "dted/record_check.h"
#include "dted/wide_codec.h"
#include "files/result.h"

namespace dted {

struct ElevationStatistics {
    long long posts = 0;  // in the records counted (damaged ones are not)
    long long voidPosts = 0;
    short minimum = 0;  // of the posts that hold a height
    short maximum = 0;
    double mean = 0;

    bool hasHeights() const { return voidPosts < posts; }
    double voidPercent() const { return posts ? 100.0 * voidPosts / posts : 0; }
};

// Heights gathered a line at a time, voids apart.
class HeightTally {
public:
    void addLine(const short* posts, int points);
    // A line's posts still encoded, as words of a record.
    void addWords(const unsigned char* words, int points);
    ElevationStatistics statistics() const;

private:
    void add(const LineHeights& line, int points);

    long long posts_ = 0;
    long long voidPosts_ = 0;
    long long sum_ = 0;
    int low_ = std::numeric_limits<short>::max();
    int high_ = std::numeric_limits<short>::min();
};

// Heights of every post outside the damaged lines (flag per line; empty
// means none is damaged), voids apart.
ElevationStatistics elevationStatistics(const ElevationGrid& grid, const std::vector<bool>& damagedLines);

// A header coordinate, DDDMMSS and a hemisphere letter, in signed degrees.
std::optional<double> parseAngle(const std::string& text);

struct CellSummary {
    std::string levelDesignator;  // DSI, e.g. "DTED1"
    std::optional<int> level;     // its digit
    bool countsFitLevel = false;
    int lines = 0;
    int points = 0;
    std::optional<int> lonIntervalTenths;  // of an arc-second, from the UHL
    std::optional<int> latIntervalTenths;
    std::string originLatText;  // the UHL's own text
    std::string originLonText;
    std::optional<double> originLat;  // south-west corner, degrees north
    std::optional<double> originLon;  // degrees east
    int zone = 0;                     // 1 to 5 by the cell's latitude; 0 when unknown

    std::string uhlSecurityCode;
    std::string dsiSecurityCode;
    std::string producer;
    std::string edition;
    std::string mergeVersion;
    std::string maintenanceDate;
    std::string mergeDate;
    std::string productSpecification;
    std::string productSpecificationDate;
    std::string compilationDate;
    std::string verticalDatum;
    std::string horizontalDatum;
    std::string partialCell;
    std::string releaseMarkings;
    std::string handling;
    std::string maintenanceCode;
    std::string collectionSystem;
    // Metres, or NA: the UHL's absolute vertical, then the ACC's four.
    std::string uhlAbsoluteVerticalAccuracy;
    std::string absoluteHorizontalAccuracy;
    std::string absoluteVerticalAccuracy;
    std::string relativeHorizontalAccuracy;
    std::string relativeVerticalAccuracy;

    int tapeLabels = 0;
    DamageReport damage;
    Findings header;  // what the header records break
    ElevationStatistics heights;

    // Extent in degrees, from the counts and intervals.
    std::optional<double> lonExtent() const;
    std::optional<double> latExtent() const;
    // No damaged record and no header finding that refuses a conversion.
    bool sound() const;
};

// The latitude zone's range of absolute latitudes, "0-50" for zone 1.
const char* zoneRange(int zone);

// Sums up the cell getDTEDData last read, whose posts `grid` holds.
CellSummary summarizeStore(const ElevationGrid& grid);

// Sums up the cell at `path`, read a piece at a time as a conversion reads
// it, so that the memory it takes does not grow with the cell; the header
// goes to the store as getDTEDData puts it there. The same summary as
// summarizeStore's, or why the cell could not be read. `opened`: as
// CellFile::open takes it.
files::Result summarizeFile(const std::string& path, CellSummary& summary, int opened = -1);

}  // namespace dted
