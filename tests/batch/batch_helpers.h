// What the batch tests share: running harlune-convert and the cell each input
// should become.
#pragma once

#include <string>

#include "test_files.h"

namespace testing_support {

// harlune-convert with these (already quoted) arguments.
CommandResult runConverter(const std::string& arguments);

// The cell that converting `input` on its own to `level` gives, as the core
// writes it.
Bytes convertedAlone(const std::string& input, char level = '2');

}  // namespace testing_support
