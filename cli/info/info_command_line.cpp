/*
 * Turns the arguments into an InfoCommand in one pass from left to right, then checks that the
 * options fit together. Errors are not thrown or printed: the first one is stored as text in
 * usageError, which ends the pass and which the caller must test before using the rest. Options
 * that take values move the shared index past them, so the loop next sees the following argument.
 */
#include "cli/info/info_command_line.h"

#include "batch/number_argument.h"

namespace cli {

namespace {

// The size limits are written out in this text, so a change to the constants below has to be made
// here as well.
const char* const kUsage =
    "Usage: harlune-info [--json] [--png OUT.png | --png-dir DIR] [--size N] [--force]\n"
    "                    [--range MIN MAX | --range shared] [--world-file] CELL|FOLDER|ARCHIVE...\n"
    "       harlune-info --help | --version\n"
    "\n"
    "Shows what each DTED cell holds: level, position, posts and intervals,\n"
    "latitude zone, the producer's header fields, heights, void posts, damaged\n"
    "records and tape labels. Folders are searched, subfolders included, for\n"
    "files whose extension reads DT0, DT1 or DT2 in any case. An archive (.zip,\n"
    ".tar, .tar.gz, .tgz, a gzipped cell) is read in place as a folder.\n"
    "\n"
    "Options:\n"
    "  --json         one JSON object per cell, one per line, instead of text\n"
    "  --png OUT.png  draw the one cell: shaded relief, north up, one pixel per\n"
    "                 post, voids magenta, damaged records red, with a legend\n"
    "  --png-dir DIR  draw every cell under DIR as the batch places outputs, with\n"
    "                 .png added: dted/e010/n45.dt1 -> DIR/dted/e010/n45.dt1.png\n"
    "  --size N       the picture's longer side in pixels (16 to 16384)\n"
    "  --force        replace pictures that exist (never a cell, nor anything\n"
    "                 but a file or a symbolic link)\n"
    "  --range MIN MAX  the colour ramp spans MIN to MAX metres in every picture,\n"
    "                 so that pictures of neighbouring cells compare\n"
    "  --range shared the ramp spans the lowest to the highest height of all the\n"
    "                 cells named\n"
    "  --world-file   beside each picture, a world file (.pgw) and GDAL's\n"
    "                 .png.aux.xml (WGS 84), so GIS programs lay it on a map\n"
    "  -h, --help     show this help\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 every cell read and sound, 1 any damaged or unreadable,\n"
    "2 usage error.\n"
    "\n"
    "Examples:\n"
    "  harlune-info n45.dt1\n"
    "  harlune-info --png n45.png --size 800 n45.dt1\n"
    "  harlune-info --json --png-dir pictures dted\n"
    "  harlune-info --png-dir pictures --range shared --world-file dted\n";

// Used both for the test and for the wording of the --size error, which therefore stay in step.
constexpr long kSmallestSize = 16;
constexpr long kLargestSize = 16384;
// One above the void marker, so a colour ramp cannot start on the value that stands for no height.
constexpr long kLowestHeight = -32766;  // -32767 marks a void post
constexpr long kHighestHeight = 32767;

// Gives the first rule broken, or an empty text when all hold. It runs after the pass because
// options may come in any order: --size before --png is fine. sizeSeen is passed separately so
// that the test does not depend on the number held in size.
std::string checkForm(const InfoCommand& command, bool sizeSeen) {
    const bool pictures = !command.png.empty() || !command.pngDir.empty();
    if (command.inputs.empty()) return "expected at least one CELL or FOLDER";
    if (!command.png.empty() && !command.pngDir.empty()) return "--png and --png-dir exclude each other";
    if (sizeSeen && !pictures) return "--size goes with --png or --png-dir";
    if ((command.range || command.sharedRange) && !pictures) return "--range goes with --png or --png-dir";
    if (command.worldFile && !pictures) return "--world-file goes with --png or --png-dir";
    if (command.force && !pictures) return "--force goes with --png or --png-dir";
    return "";
}

// "--range MIN MAX" or "--range shared"; the error, or "".
std::string readRange(int argc, const char* const* argv, int& i, InfoCommand& command) {
    const std::string usage = "--range needs MIN and MAX metres (MIN below MAX) or the word shared";
    // Covers mixed use as well: "--range shared" followed by "--range 0 500" is refused like a
    // plain repeat.
    if (command.range || command.sharedRange) return "--range given twice";
    if (i + 1 >= argc) return usage;
    // Tested before the numbers because this form needs just one argument after the option.
    if (std::string(argv[i + 1]) == "shared") {
        command.sharedRange = true;
        ++i;
        return "";
    }
    int low = 0;
    int high = 0;
    // The count is tested first, so argv[i + 2] is not read past the end. Equal bounds are refused
    // too: 100 100 would leave the ramp no span. As values are taken by position, a negative MIN
    // such as -100 is not mistaken for an option.
    if (i + 2 >= argc || !batch::readNumber(argv[i + 1], kLowestHeight, kHighestHeight, low) ||
        !batch::readNumber(argv[i + 2], kLowestHeight, kHighestHeight, high) || low >= high) {
        return usage;
    }
    // Set only when both numbers are good, so a refused range leaves the command without one.
    command.range = view::HeightRange{low, high};
    // Leaves the index on MAX, and the loop's own step moves past it: with --range at 2, the
    // values are at 3 and 4 and parsing goes on at 5.
    i += 2;
    return "";
}

}  // namespace

const char* infoUsageText() { return kUsage; }

InfoCommand parseInfoCommandLine(int argc, const char* const* argv) {
    InfoCommand command;
    bool sizeSeen = false;
    // The condition on usageError stops the pass at the first error, so a later argument cannot
    // overwrite the message.
    for (int i = 1; i < argc && command.usageError.empty(); ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "-h" || arg == "--help") {
            // Returns without checkForm, which would otherwise refuse a call for help that names
            // no cell. --version does the same.
            command.form = InfoForm::Help;
            return command;
        } else if (arg == "--version") {
            command.form = InfoForm::Version;
            return command;
        } else if (arg == "--json") {
            command.json = true;
        } else if (arg == "--force") {
            command.force = true;
        } else if (arg == "--png" || arg == "--png-dir") {
            // A reference to the chosen field, so the checks for a missing path and for a repeat
            // are written once for both options.
            std::string& target = arg == "--png" ? command.png : command.pngDir;
            // An empty path is refused because an empty field means elsewhere that the option was
            // not given. The next argument is taken whatever it looks like, even if it starts with
            // a dash.
            if (!hasValue || !*argv[i + 1])
                command.usageError = arg + " needs a path";
            else if (!target.empty())
                command.usageError = arg + " given twice";
            else
                target = argv[++i];
        } else if (arg == "--size") {
            sizeSeen = true;
            // The index advances only when a value exists, as the left side is evaluated first.
            // Repeating --size is allowed, and the last value is the one kept.
            if (!hasValue || !batch::readNumber(argv[++i], kSmallestSize, kLargestSize, command.size)) {
                command.usageError = "--size needs a number of pixels from " + std::to_string(kSmallestSize) + " to " +
                                     std::to_string(kLargestSize);
            }
        } else if (arg == "--range") {
            command.usageError = readRange(argc, argv, i, command);
        } else if (arg == "--world-file") {
            command.worldFile = true;
        } else if (arg == "--") {
            // Runs the shared index to the end, so the rest are inputs even when they begin with a
            // dash.
            for (++i; i < argc; ++i) command.inputs.emplace_back(argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short for this test and is taken as an input.
            command.usageError = "unknown option " + arg;
        } else {
            command.inputs.push_back(arg);
        }
    }
    // Skipped after an earlier error, so that the more exact message is kept.
    if (command.usageError.empty()) command.usageError = checkForm(command, sizeSeen);
    return command;
}

}  // namespace cli
