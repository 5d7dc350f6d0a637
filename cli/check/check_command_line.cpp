/*
 * Turns the arguments into a CheckCommand in one pass from left to right, and keeps the help text.
 * Nothing is printed and the process is not ended here: the caller acts on the form and on
 * usageError. The first error stops the pass, so a later --help is not seen, while a --help or
 * --version reached before any error returns at once and needs no input.
 */
#include "cli/check/check_command_line.h"

#include <cstdlib>

#include "batch/number_argument.h"

namespace cli {

namespace {

const char* const kUsage =
    "Usage: harlune-check [--json] [--strict] [--max-void N%] [-j N] CELL|FOLDER|ARCHIVE...\n"
    "       harlune-check --help | --version\n"
    "\n"
    "Checks DTED cells as an acceptance inspector would and reports every\n"
    "finding, not the first: each data record (sentinel, block, longitude and\n"
    "latitude counts, checksum), the header records' fields and formats, the\n"
    "UHL and DSI agreeing, counts and intervals fitting the level and the\n"
    "latitude zone, the file's length, its name and folder against its origin,\n"
    "heights, void posts, and the seams between neighbouring cells of one\n"
    "level. Folders are searched, subfolders included, for files whose\n"
    "extension reads DT0, DT1 or DT2 in any case. An archive (.zip, .tar,\n"
    ".tar.gz, .tgz, a gzipped cell) is read in place as a folder.\n"
    "\n"
    "Options:\n"
    "  --json          one JSON object per finding, per cell and for the run,\n"
    "                  one per line, instead of text\n"
    "  --strict        a warning fails the check too\n"
    "  --max-void N%   more void posts than N percent of a cell is an error\n"
    "  -j N            check N cells at once (default: one per core)\n"
    "  -h, --help      show this help\n"
    "  --version       show the version\n"
    "\n"
    "Exit status: 0 every cell sound, 1 any error (or, with --strict, any\n"
    "warning), 2 usage error.\n"
    "\n"
    "Examples:\n"
    "  harlune-check n45.dt1\n"
    "  harlune-check --max-void 0 --strict delivery/\n"
    "  harlune-check --json dted | jq 'select(.type == \"finding\")'\n";

// Used for the limit and for its message, so the two agree.
constexpr long kMostJobs = 1024;

// Takes "5", "2.5" or "5%". The text is a copy, so one percent sign can be cut off it; "5%%" keeps
// the other and fails. percent is written even when the answer is false.
bool readPercent(std::string text, double& percent) {
    if (!text.empty() && text.back() == '%') text.pop_back();
    char* end = nullptr;
    percent = std::strtod(text.c_str(), &end);
    // The empty test catches "" and a lone "%", where strtod stops at the end without having read
    // a number. Text after the number leaves end short of the terminator, and NaN fails both
    // comparisons.
    return !text.empty() && *end == '\0' && percent >= 0 && percent <= 100;
}

}  // namespace

// The text is a literal that lasts as long as the program, so the caller frees nothing.
const char* checkUsageText() { return kUsage; }

CheckCommand parseCheckCommandLine(int argc, const char* const* argv) {
    CheckCommand command;
    for (int i = 1; i < argc && command.usageError.empty(); ++i) {
        const std::string arg = argv[i];
        // Says only that another argument follows, not that it fits: "--max-void --json" takes
        // "--json" as the percentage and fails.
        const bool hasValue = i + 1 < argc;
        if (arg == "-h" || arg == "--help") {
            command.form = CheckForm::Help;
            return command;
        } else if (arg == "--version") {
            command.form = CheckForm::Version;
            return command;
        } else if (arg == "--json") {
            command.json = true;
        } else if (arg == "--strict") {
            command.strict = true;
        } else if (arg == "--max-void") {
            // Read into a local first, so a bad value leaves maxVoidPercent as it was.
            double percent = 0;
            // The order matters: argv[++i] is reached only when there is a next argument, and the
            // step keeps the value from being read again as an input.
            if (!hasValue || !readPercent(argv[++i], percent))
                command.usageError = "--max-void needs a percentage from 0 to 100";
            else
                command.maxVoidPercent = percent;
        } else if (arg == "-j") {
            if (!hasValue || !batch::readNumber(argv[++i], 1, kMostJobs, command.jobs))
                command.usageError = "-j needs a number from 1 to " + std::to_string(kMostJobs);
        } else if (arg == "--") {
            // Everything after "--" is an input, even a name like "-x.dt1". This uses up the
            // arguments, so the outer loop ends too.
            for (++i; i < argc; ++i) command.inputs.emplace_back(argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            command.usageError = "unknown option " + arg;
        } else {
            // A lone "-" lands here as well, since an option needs at least one character after
            // its dash.
            command.inputs.push_back(arg);
        }
    }
    // An error already found is kept, not replaced by the complaint about missing inputs.
    if (command.usageError.empty() && command.inputs.empty())
        command.usageError = "expected at least one CELL or FOLDER";
    return command;
}

}  // namespace cli
