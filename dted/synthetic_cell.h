// Made-up cells for the sample, the tests and the benchmarks: smooth terrain
// that dips below sea level, with a patch of void posts, and headers like
// a producer's. No downloaded data needed.
#pragma once

namespace dted {

struct SyntheticCell {
    int lonLines = 1201;
    int latPoints = 1201;
    char level = '1';
    int originLatDegrees = 45;  // south-west corner
    int originLonDegrees = 10;
    bool voidPatch = true;
};

// Longitude lines of a Level 1 cell whose south-west corner lies at
// `originLatDegrees`: fewer toward the poles, where meridians converge.
int level1LinesAt(int originLatDegrees);

// The height of post `point` of line `line`, void inside the patch.
short syntheticElevation(const SyntheticCell& cell, int line, int point);

// Fills the header store and the data area with the cell, ready for the
// writer.
void fillSyntheticCell(const SyntheticCell& cell);

}  // namespace dted
