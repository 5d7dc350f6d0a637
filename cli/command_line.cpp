/*
 * Reads the converter's arguments into a CommandLine in one pass from left to right, then decides
 * between the single and the batch form. The loop fills in the fields and stops at the first
 * mistake; checkForm then judges what can only be known once all arguments are read, such as how
 * many paths there are. Errors are not printed but returned in usageError, which the caller must
 * look at before it uses the rest.
 */
#include "command_line.h"

#include <cstdlib>

namespace {

// One string, joined by the compiler from the pieces. The options named here are matched by hand
// in parseCommandLine, so a change to one needs the same change in the other.
const char* const kUsage =
    "Usage: harlune-convert INPUT OUTPUT [--force] [--sync]\n"
    "       harlune-convert -o OUTDIR [-j N] [--force] [--sync] [-q] INPUT...\n"
    "\n"
    "The first form reads the DTED cell INPUT and writes it to OUTPUT.\n"
    "Both names must end in an extension of the form .DT<level> (any case,\n"
    "e.g. n45.dt1). The last character of each name is its level:\n"
    "  INPUT level 1, OUTPUT level 2   the Level 1 cell (3\" posts) is converted to\n"
    "                                  Level 2 (1\" posts) by linear interpolation\n"
    "  the same level on both          the cell is copied as it stands\n"
    "  any other pair                  refused\n"
    "\n"
    "The second form converts many cells into OUTDIR. Each INPUT is a cell file\n"
    "or a folder; folders are searched, subfolders included, for files whose\n"
    "extension reads DT1 in any case. A cell keeps its path relative to the\n"
    "folder it was found in (a file named directly goes to OUTDIR/its name),\n"
    "with the last character of its name changed to '2'. Folders are created\n"
    "as needed. On a terminal a progress line is shown; at the end each failure\n"
    "is listed and a summary line says how many cells were converted and how\n"
    "many failed. Ctrl+C stops the batch and leaves no half-written file.\n"
    "\n"
    "Options:\n"
    "  -o OUTDIR   write the batch's cells under OUTDIR\n"
    "  -j N        convert up to N cells at once (default: one per core)\n"
    "  -q          no progress line\n"
    "  --force     replace outputs that exist (otherwise they are left alone)\n"
    "  --sync      flush each output to the disk before reporting it written, so\n"
    "              that a power cut leaves the old cell or the new one, never an\n"
    "              empty one\n"
    "  -h, --help  show this help\n"
    "\n"
    "Exit status: 0 all written, 1 any failed, 2 usage error.\n"
    "\n"
    "Examples:\n"
    "  harlune-convert e010/n45.dt1 n45.dt2\n"
    "  harlune-convert -o level2 dted            dted/e010/n45.dt1 -> level2/e010/n45.dt2\n"
    "  harlune-convert -o level2 -j 4 --force N46.DT1 dted/e011\n";

// The upper limit for -j, also quoted in its error message.
constexpr long kMostJobs = 1024;

// Takes the whole text or nothing: "4" gives 4, while "4x" is refused because strtol stops at the
// x. Too large a number comes back as the largest long and fails the upper limit. On failure
// `jobs` keeps its value.
bool readJobs(const std::string& text, int& jobs) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 1 || value > kMostJobs) return false;
    jobs = static_cast<int>(value);
    return true;
}

// The value of an option given as "-j 4" or "-j4"; false when there is none.
bool optionValue(const std::string& arg, int argc, const char* const* argv, int& i, std::string& value) {
    // Assumes an option of two characters, so whatever follows them is the value: "-j4" gives "4".
    if (arg.size() > 2) {
        value = arg.substr(2);
        return true;
    }
    if (i + 1 >= argc) return false;
    // Moves the caller's index on, so that the value is not read again as an argument. It is taken
    // as it stands, even when it begins with a dash: "-o -q" names a folder "-q".
    value = argv[++i];
    return true;
}

// Returns the reason for refusing, or an empty string. An empty outputFolder means that -o was not
// given, which holds because the parser refuses an empty folder name.
std::string checkForm(CommandLine& command, bool batchOptionSeen) {
    if (!command.outputFolder.empty()) {
        command.form = CommandForm::Batch;
        return command.paths.empty() ? "expected at least one INPUT after -o OUTDIR" : "";
    }
    // Asked before the paths are counted, so that a forgotten -o is named as the cause rather than
    // a wrong number of paths.
    if (batchOptionSeen) return "-j and -q go with -o OUTDIR";
    return command.paths.size() == 2 ? "" : "expected INPUT and OUTPUT";
}

}  // namespace

const char* usageText() { return kUsage; }

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine command;
    bool batchOptionSeen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        // Help ends the parse at once and skips checkForm, so it works without any paths. A
        // mistake further left has already ended the parse by then.
        if (arg == "-h" || arg == "--help") {
            command.form = CommandForm::Help;
            return command;
        } else if (arg == "--force") {
            command.force = true;
        } else if (arg == "--sync") {
            command.sync = true;
        } else if (arg == "-q") {
            // -q is remembered twice: as the setting, and as a sign that a batch was meant.
            command.quiet = batchOptionSeen = true;
        } else if (arg.rfind("-o", 0) == 0) {
            // The first test also refuses an empty value, as in -o "", which would otherwise look
            // like no -o at all.
            if (!optionValue(arg, argc, argv, i, value) || value.empty()) command.usageError = "-o needs a folder";
            else if (!command.outputFolder.empty()) command.usageError = "-o given twice";
            command.outputFolder = value;
        } else if (arg.rfind("-j", 0) == 0) {
            batchOptionSeen = true;
            if (!optionValue(arg, argc, argv, i, value) || !readJobs(value, command.jobs)) {
                command.usageError = "-j needs a number of cells from 1 to " + std::to_string(kMostJobs);
            }
        } else if (arg == "--") {
            // Everything after "--" is a path, even if it begins with a dash. This uses up the
            // arguments, so the outer loop ends too.
            for (++i; i < argc; ++i) command.paths.emplace_back(argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short for this test and counts as a path.
            command.usageError = "unknown option " + arg;
        } else {
            command.paths.push_back(arg);
        }
        // Stops at the first mistake, so a later one cannot replace its message.
        if (!command.usageError.empty()) return command;
    }
    command.usageError = checkForm(command, batchOptionSeen);
    return command;
}
