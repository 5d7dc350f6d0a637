#include "convertLevel1_Level2.h"

#include "dataRecordDescription.h"
#include "digit_field.h"
#include "dtedFunctions.h"
#include "interpolation.h"
#include "vector_clones.h"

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

level2DataRecordDescription& level2Record(int r) { return level2DataSet[r % dted::kLevel2RecordsInProgress]; }

// Every Level 2 record is numbered by its own index and carries the sentinel
// and latitude count of the Level 1 record it lies on, or of the nearest one
// to its west.
void setRecordHeader(level2DataRecordDescription& record, int r, const level1DataRecordDescription& source) {
    record.set_cRecSent(source.get_cRecSent());
    record.set_nBlockCount(r);
    record.set_hLonCount(static_cast<short>(r));
    record.set_hLatCount(source.get_hLatCount());
}

// Level 2 record 3d lies on Level 1 record d: its posts 3k are the Level 1
// posts, the two between are interpolated along the column.
DTED_VECTOR_CLONES void fillColumnOnLevel1Line(const level1DataRecordDescription& source,
                                               level2DataRecordDescription& column) {
    constexpr int kGaps = dted::kLevel1Points - 1;
    short first[kGaps];
    short second[kGaps];
    const short* from = source.get_hElevations();
    dted::interpolateThirds(from, from + 1, first, second, kGaps);
    short* to = column.hElevations();
    to[0] = from[0];
    for (int k = 1; k <= kGaps; ++k) {
        to[3 * k - 2] = first[k - 1];
        to[3 * k - 1] = second[k - 1];
        to[3 * k] = from[k];
    }
}

// Records 3d-2 and 3d-1 take their posts from the finished columns 3d-3 and
// 3d on either side, post by post.
DTED_VECTOR_CLONES void fillColumnsBetween(const level2DataRecordDescription& west,
                                           const level2DataRecordDescription& east, level2DataRecordDescription& first,
                                           level2DataRecordDescription& second) {
    dted::interpolateThirds(west.get_hElevations(), east.get_hElevations(), first.hElevations(), second.hElevations(),
                            kLevel2Points);
}

// Reads Level 1 record d and builds the Level 2 record 3d that lies on it.
DTED_VECTOR_CLONES level2DataRecordDescription& startColumn(int d) {
    level1DataRecordDescription& source = level1DataSet[0];
    source.set_dataRecord(d, cDATASET);
    source.decode_data();
    level2DataRecordDescription& column = level2Record(3 * d);
    setRecordHeader(column, 3 * d, source);
    fillColumnOnLevel1Line(source, column);
    return column;
}

DTED_VECTOR_CLONES void finishRecord(level2DataRecordDescription& record, int r) {
    record.encode_data();
    record.update_checkSum();
    record.set_dataRecord(r, cDATASET);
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

    // The Level 2 area overwrites the Level 1 area it is made from. Working
    // from the east edge to the west, every Level 2 record lands at or past
    // the end of the Level 1 records still unread ((3d - 3) x 7214 is never
    // less than (d - 1) x 2414), so each Level 1 record is read just before
    // it is needed and only a band of records is ever held.
    int d = level1Lines - 1;
    level2DataRecordDescription* east = &startColumn(d);
    finishRecord(*east, 3 * d);
    for (; d >= 1; --d) {
        level2DataRecordDescription& west = startColumn(d - 1);
        level2DataRecordDescription& first = level2Record(3 * d - 2);
        level2DataRecordDescription& second = level2Record(3 * d - 1);
        setRecordHeader(first, 3 * d - 2, level1DataSet[0]);
        setRecordHeader(second, 3 * d - 1, level1DataSet[0]);
        fillColumnsBetween(west, *east, first, second);
        finishRecord(second, 3 * d - 1);
        finishRecord(first, 3 * d - 2);
        finishRecord(west, 3 * d - 3);
        east = &west;
    }
    DATASETLENGTH = static_cast<int>(dted::dataAreaLength(level2Lines, kLevel2Points));
    patchHeader(level2Lines);
    return true;
}
