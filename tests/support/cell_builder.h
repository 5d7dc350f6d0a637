// Cells for the tests, small enough to reason about post by post.
#pragma once

#include <string>
#include <vector>

#include "synthetic_cell.h"
#include "test_files.h"

namespace testing_support {

// The bytes of a synthetic cell as the project's writer lays it out.
Bytes syntheticCellBytes(const dted::SyntheticCell& cell);

// Writes a synthetic cell to `path`.
void writeSyntheticCell(const std::string& path, const dted::SyntheticCell& cell);

// Loads into the store a Level 1 cell of columns.size() lines whose posts
// are all 0 but for the given ones: columns[d] lists posts 0, 1, 2, ... of
// line d from the south.
void loadLevel1Cell(const std::vector<std::vector<short>>& columns);

// Post p of Level 2 record r as it stands in cDATASET, decoded.
short level2Post(int r, int p);

}  // namespace testing_support
