// What the batch tests share: running harlune-convert and the cell each input
// should become.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dted/synthetic_cell.h"
#include "test_files.h"

namespace testing_support {

// harlune-convert with these (already quoted) arguments.
CommandResult runConverter(const std::string& arguments);

// The cell that converting `input` on its own to `level` gives, as the core
// writes it.
Bytes convertedAlone(const std::string& input, char level = '2');

// A cell of three lines, small enough to make many of, at any level.
dted::SyntheticCell smallCell(int lat, char level = '1', int points = 1201);

// Every regular file under `folder`, by its path relative to it.
std::map<std::string, Bytes> filesUnder(const std::string& folder);

std::vector<std::string> namesOf(const std::map<std::string, Bytes>& files);

}  // namespace testing_support
