/*
 * Reads the converter's arguments into a CommandLine: one pass from left to right fills in the
 * fields, then checkForm chooses the single or the batch form and refuses combinations that do not
 * fit it. Nothing is printed and no file is opened here; a mistake comes back as text in
 * usageError, which the caller must test before using the other fields. The number and shard
 * parsing is left to the batch helpers, while the limits for jobs and levels are given here.
 */
#include "cli/convert/command_line.h"

#include "batch/number_argument.h"
#include "batch/option_value.h"
#include "batch/shard_argument.h"
#include "batch/terminal_text.h"
#include "dted/convert_command.h"
#include "dted/messages.h"

namespace cli {

namespace {

// The text states limits and defaults that the code holds elsewhere, such as the levels 0 to 2
// that parseCommandLine accepts. A change to an option has to be made in both places.
const char* const kUsage =
    "Usage: harlune-convert [--force] [--accept-damaged] [--sync] [-q] INPUT OUTPUT\n"
    "       harlune-convert -o OUTDIR [--level N] [-j N] [--force | --skip-existing]\n"
    "                       [--accept-damaged] [--sync] [-q] [--progress-lines]\n"
    "                       [--shard K/N] INPUT...\n"
    "       harlune-convert --help | --version\n"
    "\n"
    "Converts DTED elevation cells between Levels 0, 1 and 2, one cell or many.\n"
    "\n"
    "The first form reads the DTED cell INPUT and writes it to OUTPUT.\n"
    "Both names must end in an extension of the form .DT<level> (any case,\n"
    "e.g. n45.dt1). The last character of each name is its level:\n"
    "  a finer OUTPUT level (0 to 1 or 2, 1 to 2)   interpolated linearly\n"
    "  a coarser OUTPUT level (2 to 1 or 0, 1 to 0) every post on the coarser\n"
    "                                               grid kept as measured\n"
    "  the same level on both                       copied as it stands\n"
    "  any other pair                               refused\n"
    "A damaged cell (a record whose checksum, sentinel or number is off) is\n"
    "refused unless --accept-damaged is given.\n"
    "\n"
    "The second form converts many cells into OUTDIR. Each INPUT is a cell file,\n"
    "a folder or an archive; folders are searched, subfolders included, for files\n"
    "whose extension reads DT0, DT1 or DT2 in any case, and archives (.zip, .tar,\n"
    ".tar.gz, .tgz, a gzipped cell) are read in place as folders named after\n"
    "them (tiles.zip as tiles). Cells go where cp -r would put\n"
    "them: a file to OUTDIR/its name, a folder under OUTDIR/its own name, the\n"
    "contents of '.' straight into OUTDIR. The last character of each name is\n"
    "changed to the level N (default 2); cells already at level N are copied.\n"
    "A folder INPUT that is a symbolic link is followed; linked folders inside\n"
    "are not, and are listed. On a terminal a progress line is shown; at the end\n"
    "each failure is listed and a summary line says how many cells were\n"
    "converted, skipped and failed. Ctrl+C stops the batch and leaves no\n"
    "half-written file.\n"
    "\n"
    "Options:\n"
    "  -o OUTDIR         write the batch's cells under OUTDIR\n"
    "  --level N         the level of the batch's outputs: 0, 1 or 2 (default 2)\n"
    "  -j N              convert up to N cells at once (default: one per core)\n"
    "  --force           replace outputs that exist (otherwise each one fails)\n"
    "  --skip-existing   leave outputs that exist alone and count them as skipped,\n"
    "                    to finish a batch that was stopped\n"
    "  --accept-damaged  convert damaged cells too instead of refusing them; their\n"
    "                    damage stays marked in the output\n"
    "  --sync            flush each output to the disk before reporting it written,\n"
    "                    so that a power cut leaves the old cell or the new one,\n"
    "                    never an empty one\n"
    "  -q                no progress line; in the first form, no success line\n"
    "  --progress-lines  the batch's progress on stdout, one tab-separated line\n"
    "                    per event, for a program to read:\n"
    "                      total N, started INPUT, converted OUTPUT,\n"
    "                      skipped OUTPUT, failed PATH MESSAGE DETAIL,\n"
    "                      note PATH TEXT\n"
    "                    (no progress line on the terminal then)\n"
    "  --shard K/N       write only the outputs whose place in the sorted list of\n"
    "                    the batch's outputs is K modulo N (K from 0 to N-1), to\n"
    "                    split a batch over machines; together the N runs write\n"
    "                    what one run writes\n"
    "  -h, --help        show this help\n"
    "  --version         show the version\n"
    "\n"
    "Exit status: 0 all written (or skipped), 1 any failed, 2 usage error.\n"
    "\n"
    "Examples:\n"
    "  harlune-convert e010/n45.dt1 n45.dt2\n"
    "  harlune-convert -o level2 dted/e010 dted/e011   dted/e010/n45.dt1 -> level2/e010/n45.dt2\n"
    "  harlune-convert -o level2 dted                  dted/e010/n45.dt1 -> level2/dted/e010/n45.dt2\n"
    "  harlune-convert -o level1 --level 1 .           ./e010/n45.dt2 -> level1/e010/n45.dt1\n"
    "  harlune-convert -o level2 --skip-existing dted  finish a batch that was stopped\n"
    "  harlune-convert -o level2 -j 4 --force N46.DT1  N46.DT1 -> level2/N46.DT2\n";

// The upper limit for -j, used both for the test and in the error message, so the two cannot drift
// apart.
constexpr long kMostJobs = 1024;

// Runs once all arguments are read, since its rules depend on several of them together. Returns
// the reason for refusing, or an empty string when the command makes sense. batchOptionSeen holds
// the name of an option that needs -o, or nothing.
std::string checkForm(CommandLine& command, const std::string& batchOptionSeen) {
    // Tested before the form is known, so the clash is reported with or without -o: one option
    // replaces existing outputs, the other leaves them.
    if (command.force && command.skipExisting) return "--force and --skip-existing cannot go together";
    // An empty folder can only mean that -o was not given, as the parser refuses an empty value.
    // Only here is the form set to Batch; otherwise it keeps the value it came with.
    if (!command.outputFolder.empty()) {
        command.form = CommandForm::Batch;
        // A batch's paths are not tested for their extension, since they may be folders or
        // archives.
        return command.paths.empty() ? "expected at least one INPUT after -o OUTDIR" : "";
    }
    // Comes before the count of paths, so "-j 4 a.dt1 b.dt2" is told "-j goes with -o OUTDIR",
    // although its two paths would pass.
    if (!batchOptionSeen.empty()) return batchOptionSeen + " goes with -o OUTDIR";
    if (command.paths.size() != 2) return "expected INPUT and OUTPUT";
    // The names say the levels, so a name without one is the command
    // line's fault, not the file's.
    const std::string& input = command.paths[0];
    const std::string& output = command.paths[1];
    // Input is tested before output, so when both names are wrong only the input is reported. The
    // message has two lines, the general one first and then the name with what it must end in. The
    // name is escaped because it may hold any characters and the message is meant for a terminal.
    if (!dted::passesExtensionTest(input)) {
        return std::string(dted::text::kInputInvalid) + "\n" + batch::escapedForTerminal(input) +
               ": the name must end in .dt0, .dt1 or .dt2, the level it holds; to make cells from other "
               "elevation models, use harlune-make";
    }
    if (!dted::passesExtensionTest(output)) {
        return std::string(dted::text::kOutputInvalid) + "\n" + batch::escapedForTerminal(output) +
               ": the name must end in .dt0, .dt1 or .dt2, the level to write; to make a GeoTIFF from a cell, "
               "use gdal_translate";
    }
    return "";
}

}  // namespace

// The text is a constant that lives as long as the program; the caller must not free it.
const char* usageText() { return kUsage; }

// Each argument is matched from the top of the chain down, and options that take a value use up
// that value as well. Starts at 1 because argv[0] is the program's name. The first mistake or a
// request for help or the version ends the parse early, without checkForm.
CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine command;
    std::string batchOptionSeen;  // the first option that only a batch takes
    // Keeps only the first such option, so the message names the one the user gave first: "--level
    // 1 -j 4 a.dt1 b.dt2" complains about --level.
    const auto batchOnly = [&batchOptionSeen](const std::string& option) {
        if (batchOptionSeen.empty()) batchOptionSeen = option;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        // Returned at once, so that help needs no paths. Order counts: "--help --bogus" shows the
        // help, while "--bogus --help" is a usage error, because the loop had already stopped.
        if (arg == "-h" || arg == "--help") {
            command.form = CommandForm::Help;
            return command;
        } else if (arg == "--version") {
            command.form = CommandForm::Version;
            return command;
        } else if (arg == "--force") {
            command.force = true;
        } else if (arg == "--sync") {
            command.sync = true;
        } else if (arg == "--accept-damaged") {
            command.acceptDamaged = true;
        } else if (arg == "--skip-existing") {
            command.skipExisting = true;
            // Noted as a batch option, unlike --force, --sync and --accept-damaged, which both
            // forms take.
            batchOnly(arg);
        } else if (arg == "-q") {
            // No batchOnly here: -q also works in the single form, where it silences the success
            // line.
            command.quiet = true;
        } else if (arg == "--progress-lines") {
            command.progressLines = true;
            batchOnly(arg);
        } else if (batch::isOption(arg, "-o")) {
            // An empty folder name is refused along with a missing one, because checkForm reads an
            // empty outputFolder as "no -o given".
            if (!batch::optionValue(arg, "-o", argc, argv, i, value) || value.empty()) {
                command.usageError = "-o needs a folder";
            } else if (!command.outputFolder.empty()) {
                command.usageError = "-o given twice";
            }
            // Also runs after an error, which does no harm: the test at the end of the loop body
            // returns before the folder is used.
            command.outputFolder = value;
        } else if (batch::isOption(arg, "-j")) {
            // Recorded under its short name, not as `arg`, which may have the value attached:
            // "-j4" is still reported as "-j".
            batchOnly("-j");
            if (!batch::optionValue(arg, "-j", argc, argv, i, value) ||
                !batch::readNumber(value, 1, kMostJobs, command.jobs)) {
                command.usageError = "-j needs a number of cells from 1 to " + std::to_string(kMostJobs);
            }
        } else if (batch::isOption(arg, "--level")) {
            batchOnly("--level");
            // The bounds 0 and 2 are the levels a batch can write. A missing value and a bad one
            // get the same message.
            if (!batch::optionValue(arg, "--level", argc, argv, i, value) ||
                !batch::readNumber(value, 0, 2, command.level)) {
                command.usageError = "--level needs a level: 0, 1 or 2";
            }
        } else if (batch::isOption(arg, "--shard")) {
            batchOnly("--shard");
            // One argument gives two fields, the index K and the count N of "K/N", which are only
            // meaningful together.
            if (!batch::optionValue(arg, "--shard", argc, argv, i, value) ||
                !batch::readShard(value, command.shardIndex, command.shardCount)) {
                command.usageError = batch::kShardUsage;
            }
        } else if (arg == "--") {
            // After "--" even "-o" is a path. The inner loop runs to the end of the arguments, so
            // the outer one ends with it.
            for (++i; i < argc; ++i) command.paths.emplace_back(argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Reached only when no known option matched, so a new option must be placed above this
            // branch. A lone "-" is let through as a path.
            command.usageError = "unknown option " + arg;
        } else {
            command.paths.push_back(arg);
        }
        // Each branch only sets usageError; this one test then ends the parse, so the first
        // mistake is the one reported.
        if (!command.usageError.empty()) return command;
    }
    // Empty when all is well, which is how the caller knows that the form and the paths can be
    // used.
    command.usageError = checkForm(command, batchOptionSeen);
    return command;
}

}  // namespace cli
