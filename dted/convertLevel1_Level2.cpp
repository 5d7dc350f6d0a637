#include "convertLevel1_Level2.h"

#include "dataRecordDescription.h"
#include "digit_field.h"
#include "dtedFunctions.h"
#include "interpolation.h"

namespace {

using dted::kLevel1ToLevel2Factor;
using dted::kLevel2Points;

char* const kIntervalFields[] = {cUHLLONINTERVAL, cUHLLATINTERVAL, cDSILATINTERVAL, cDSILONINTERVAL};

bool holdsLevel1Cell(int& lonLines) {
    const auto lines = dted::parseFourDigits(cUHLLONCOUNT);
    const auto points = dted::parseFourDigits(cUHLLATCOUNT);
    if (!lines || !points || *points != dted::kLevel1Points) return false;
    if (*lines < 2 || *lines > dted::kLevel1MaxLines) return false;
    for (const char* interval : kIntervalFields) {
        const auto value = dted::parseFourDigits(interval);
        if (!value || *value % kLevel1ToLevel2Factor != 0) return false;
    }
    if (static_cast<std::size_t>(DATASETLENGTH) != dted::dataAreaLength(*lines, *points)) return false;
    lonLines = *lines;
    return true;
}

// Level 2 record 3d lies on Level 1 record d: its posts 3k are the Level 1
// posts, the two between are interpolated along the column.
void fillColumnOnLevel1Line(const level1DataRecordDescription& source, level2DataRecordDescription& column) {
    short previous = source.get_hElevation(0);
    column.set_short(0, previous);
    for (int k = 1; k < dted::kLevel1Points; ++k) {
        const short next = source.get_hElevation(k);
        column.set_short(3 * k - 2, dted::interpolateThird(previous, next, 1));
        column.set_short(3 * k - 1, dted::interpolateThird(previous, next, 2));
        column.set_short(3 * k, next);
        previous = next;
    }
}

// Records 3d-2 and 3d-1 take their posts from the finished columns 3d-3 and
// 3d on either side, post by post.
void fillColumnsBetween(const level2DataRecordDescription& west, const level2DataRecordDescription& east,
                        level2DataRecordDescription& first, level2DataRecordDescription& second) {
    for (int p = 0; p < kLevel2Points; ++p) {
        const short a = west.get_hElevation(p);
        const short b = east.get_hElevation(p);
        first.set_short(p, dted::interpolateThird(a, b, 1));
        second.set_short(p, dted::interpolateThird(a, b, 2));
    }
}

// Every Level 2 record is numbered by its own index and carries the sentinel
// and latitude count of the Level 1 record it lies on or next east of.
void setRecordHeader(level2DataRecordDescription& record, int r, const level1DataRecordDescription& source) {
    record.set_cRecSent(source.get_cRecSent());
    record.set_nBlockCount(r);
    record.set_hLonCount(static_cast<short>(r));
    record.set_hLatCount(source.get_hLatCount());
}

void patchHeader(int level2Lines) {
    for (char* interval : kIntervalFields) {
        dted::writeFourDigits(*dted::parseFourDigits(interval) / kLevel1ToLevel2Factor, interval);
    }
    dted::writeFourDigits(level2Lines, cUHLLONCOUNT);
    dted::writeFourDigits(level2Lines, cDSILONCOUNT);
    dted::writeFourDigits(kLevel2Points, cUHLLATCOUNT);
    dted::writeFourDigits(kLevel2Points, cDSILATCOUNT);
    cDSIDTEDLEVEL[4] = '2';
}

}  // namespace

bool convertLevel1_Level2() {
    int level1Lines = 0;
    if (!holdsLevel1Cell(level1Lines)) return false;
    const int level2Lines = kLevel1ToLevel2Factor * (level1Lines - 1) + 1;

    // Every Level 1 record is read out before the first Level 2 record is
    // written: Level 2 record 0 alone covers most of Level 1 records 0 to 2.
    for (int d = 0; d < level1Lines; ++d) {
        level1DataRecordDescription& source = level1DataSet[d];
        source.set_dataRecord(d, cDATASET);
        source.decode_data();
        level2DataRecordDescription& column = level2DataSet[3 * d];
        setRecordHeader(column, 3 * d, source);
        fillColumnOnLevel1Line(source, column);
        if (d >= 1) {
            const level1DataRecordDescription& west = level1DataSet[d - 1];
            setRecordHeader(level2DataSet[3 * d - 2], 3 * d - 2, west);
            setRecordHeader(level2DataSet[3 * d - 1], 3 * d - 1, west);
            fillColumnsBetween(level2DataSet[3 * d - 3], column, level2DataSet[3 * d - 2], level2DataSet[3 * d - 1]);
        }
    }
    for (int r = 0; r < level2Lines; ++r) {
        level2DataRecordDescription& record = level2DataSet[r];
        record.encode_data();
        record.update_checkSum();
        record.set_dataRecord(r, cDATASET);
    }
    DATASETLENGTH = static_cast<int>(dted::dataAreaLength(level2Lines, kLevel2Points));
    patchHeader(level2Lines);
    return true;
}
