// Turns the Level 1 cell held in the header store and cDATASET into a Level 2
// cell by linear interpolation, in place.
#pragma once

// A cell of M longitude lines of 1201 points becomes one of 3(M-1)+1 lines of
// 3601 points; the header's counts, intervals and level are patched to match.
// Returns false, with nothing changed, when the store does not hold a Level 1
// cell: 1201 points per line, 2 to 1201 lines, intervals that divide by 3.
bool convertLevel1_Level2();
