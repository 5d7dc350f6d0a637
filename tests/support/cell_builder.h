// Cells for the tests, small enough to reason about post by post.
#pragma once

#include <string>
#include <vector>

#include "dted/digit_field.h"
#include "dted/synthetic_cell.h"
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

// A synthetic cell of `lines` lines at `level` (0, 1 or 2) whose four
// interval fields hold the level's zone-I intervals, as a producer's would.
Bytes levelCellBytes(int level, int lines);

// Puts a cell (header and data area, no labels) into the store.
void loadCellBytes(const Bytes& cell);

// Streams the cell in the store, converted, into memory.
Bytes streamedCell(int from, int to, const std::vector<bool>& damaged = {});

// Post p of record r of a cell's bytes, decoded.
short postOf(const Bytes& cell, int r, int p);

// Sets post p of record r, keeping the record's checksum right.
void setPost(Bytes& cell, int r, int p, short value);

}  // namespace testing_support
