// One Convert run on fuzzer bytes in a scratch folder, and the promises every
// run keeps whatever the input holds. A broken promise aborts, so that the
// fuzzer keeps the input that broke it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dted/cell_rules.h"
#include "dted/convert_command.h"
#include "scratch.h"

namespace fuzzing {

struct CheckedRun {
    dted::ConvertOutcome outcome;
    Bytes output;  // the output file as the run left it
};

// Puts `input` in the scratch folder as `inputName` and an older file as
// `outputName`, runs the Convert command with replacing allowed (and
// converting a damaged input when `acceptDamaged`), and checks
// that the input is unchanged, that no other file is left behind, that a
// failure leaves the older output as it was and names a path of the run,
// and that a success says so with the output path. The folder is emptied
// again before returning.
CheckedRun runConvert(const Bytes& input, const char* inputName, const char* outputName, bool acceptDamaged);

// What the reader must make of a file, taken from the layout alone: the
// failure message, or where the cell (header and data area) starts after
// any tape labels and how long it is.
struct ExpectedRead {
    const char* failure;
    std::size_t labelLength;
    std::size_t cellLength;
};
ExpectedRead expectedRead(const Bytes& input);

// What the header of a readable cell named `inputName` breaks, by the rule
// table, with the file's length as it is.
dted::Findings headerFindings(const Bytes& input, const ExpectedRead& read, const char* inputName);

}  // namespace fuzzing
