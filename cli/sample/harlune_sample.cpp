// harlune-sample: writes a made-up DTED cell, for trying the converter
// without downloading data.
#include <cstdlib>
#include <iostream>
#include <string>

#include "batch/exit_codes.h"
#include "batch/usage_error.h"
#include "dted/header_store.h"
#include "dted/synthetic_cell.h"

namespace {

const char* const kUsage =
    "Usage: harlune-sample OUTPUT [--lines M] [--points N] [--level C] [--lat D] [--lon D] [--no-void]\n"
    "\n"
    "Writes a synthetic DTED cell: smooth terrain with heights below sea level\n"
    "and a patch of void posts. Defaults: a Level 1 cell whose south-west corner\n"
    "is 45N 10E, with as many longitude lines as its latitude zone has (1201\n"
    "below 50 degrees, down to 201 beyond 80) of 1201 points each.\n";

// Accepts a whole decimal number from `low` to `high`, both included, and leaves `value` alone
// otherwise. `end` catches text without digits and trailing characters: "12x" stops at the x and
// is refused.
bool readNumber(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < low || parsed > high) return false;
    value = static_cast<int>(parsed);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    dted::SyntheticCell cell;
    bool linesGiven = false;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that lacks its value matches no branch below and ends up as a bad argument, so
        // argv[++i] never runs past the last argument.
        const bool hasValue = i + 1 < argc;
        bool ok = true;
        if (arg == "-h" || arg == "--help") {
            std::cout << kUsage;
            return batch::kExitSuccess;
        } else if (arg == "--lines" && hasValue) {
            ok = readNumber(argv[++i], 1, dted::kMaxCount, cell.lonLines);
            linesGiven = true;
        } else if (arg == "--points" && hasValue) {
            ok = readNumber(argv[++i], 1, dted::kMaxCount, cell.latPoints);
        } else if (arg == "--lat" && hasValue) {
            // The value is consumed here, so the minus sign of `--lat -33` is never taken for an
            // option.
            ok = readNumber(argv[++i], -90, 89, cell.originLatDegrees);
        } else if (arg == "--lon" && hasValue) {
            ok = readNumber(argv[++i], -180, 179, cell.originLonDegrees);
        } else if (arg == "--level" && hasValue) {
            cell.level = argv[++i][0];
        } else if (arg == "--no-void") {
            cell.voidPatch = false;
        } else if (output.empty() && arg[0] != '-') {
            // Only the first bare argument becomes the output; a second one is refused.
            output = arg;
        } else {
            ok = false;
        }
        // `arg` was copied before `i` moved on, so the message names the option rather than its
        // value.
        if (!ok) {
            std::cerr << batch::usageErrorText("harlune-sample", "bad argument " + arg);
            return batch::kExitUsage;
        }
    }
    if (output.empty()) {
        std::cerr << batch::usageErrorText("harlune-sample", "expected OUTPUT");
        return batch::kExitUsage;
    }
    // Has to wait until all arguments are read, since --lat may come last. The latitude sets the
    // line count only when --lines did not.
    if (!linesGiven) cell.lonLines = dted::level1LinesAt(cell.originLatDegrees);
    // Must come before the write, which is given only the path and not the cell.
    dted::fillSyntheticCell(cell);
    const files::Result written = writeDTEDData(output);
    if (!written.ok) {
        std::cerr << written.text() << '\n';
        return batch::kExitFailure;
    }
    return batch::kExitSuccess;
}
