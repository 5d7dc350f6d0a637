/*
 * Turns the arguments into a MakeCommand in two steps. readArguments walks them once, storing
 * values and stopping at the first mistake with its text in usageError; checkCommand then judges
 * whether what was given fits together. The walk also keeps two records, decidingArguments word
 * for word and otherOptions by name, on which the rules for --plan, --from-plan and --status rest.
 * parseDecidingArguments sends a plan's stored options through the same walk, so a plan and a
 * command line are read alike. Mistakes come back as text, so a caller looks at usageError and
 * form before it uses the other fields.
 */
#include "make/make_command_line.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "batch/number_argument.h"
#include "batch/option_value.h"
#include "batch/shard_argument.h"

namespace make {

namespace {

// The limits and defaults named in this text are written by hand: the 8 characters of --producer,
// the editions 1 to 99 and the default bilinear repeat values that the parser and MakeCommand
// hold, so a change there needs one here too.
const char* const kUsage =
    "Usage: harlune-make -o OUTDIR [--level N] [--bounds W S E N]\n"
    "                    [--resampling nearest|bilinear|cubic|average] [--band N]\n"
    "                    [--source-nodata V] [--producer TEXT] [--edition NN]\n"
    "                    [--vertical-datum MSL|E96] [--keep-heights]\n"
    "                    [HEADER OPTIONS]\n"
    "                    [--source-vertical-datum egm96|egm2008|ellipsoid|as-labelled]\n"
    "                    [-j N] [--force | --skip-existing] [--sync] [-q]\n"
    "                    [--progress-lines] [--shard K/N] [--allow-remote-sources]\n"
    "                    [--trust-vrt] SOURCE...\n"
    "       harlune-make --list-cells [-o OUTDIR] [--level N] [--bounds W S E N]\n"
    "                    [--shard K/N] SOURCE...\n"
    "       harlune-make --plan PLAN [--force] [OPTIONS THAT DECIDE CELLS] SOURCE...\n"
    "       harlune-make --from-plan PLAN [--shard K/N] -o OUTDIR [-j N]\n"
    "                    [--force | --skip-existing] [--sync] [-q]\n"
    "                    [--progress-lines]\n"
    "       harlune-make --status OUTDIR\n"
    "       harlune-make --help | --version\n"
    "\n"
    "Makes DTED cells from elevation models: every 1-degree cell the SOURCEs\n"
    "cover (or --bounds names), written to OUTDIR/e010/n45.dt2 and the like.\n"
    "A SOURCE is any single-band raster GDAL reads (GeoTIFF, SRTM .hgt, VRT,\n"
    "zipped with /vsizip/ or as name.hgt.zip), in any coordinate system; several\n"
    "form one mosaic. Posts that coincide with the source's are taken as they\n"
    "are; others are interpolated from the pixels around them that hold heights.\n"
    "A post is void where its nearest source pixel is void (nodata, NaN) or\n"
    "where no source lies. Heights in feet become metres; a height below\n"
    "-12000 m fails the cell.\n"
    "\n"
    "Options:\n"
    "  -o OUTDIR            write the cells under OUTDIR\n"
    "  --level N            0, 1 or 2 (default: the finest level not finer than\n"
    "                       the sources: 1\" gives 2, 3\" gives 1)\n"
    "  --bounds W S E N     make the cells of this box, in whole degrees; W above E\n"
    "                       crosses the antimeridian (--bounds 179 -1 -179 1)\n"
    "  --resampling M       nearest, bilinear (default), cubic or average\n"
    "  --band N             the band of a source with several (default: refuse them)\n"
    "  --source-nodata V    take source pixels of value V as void, beside the\n"
    "                       source's own nodata (a fill value such as -32000)\n"
    "  --producer TEXT      the DSI's producer, up to 8 characters\n"
    "  --edition NN         the DSI's edition, 1 to 99 (default 1)\n"
    "  --compilation-date YYMM  the DSI's compilation date (default: this month)\n"
    "  --vertical-datum D   MSL (default) or E96: the DSI's label for EGM96 heights\n"
    "  --source-vertical-datum S\n"
    "                       what the sources' heights are above, for sources\n"
    "                       that do not say or say wrongly: egm96, egm2008,\n"
    "                       ellipsoid, or as-labelled (taken as they are);\n"
    "                       by default the source's coordinate system says\n"
    "  --keep-heights       keep heights above EGM2008 as they are, the DSI\n"
    "                       saying E08, instead of taking them to EGM96\n"
    "  -j N                 make up to N cells at once (default: one per core)\n"
    "  --force              replace cells that exist (otherwise each one fails)\n"
    "  --skip-existing      leave cells that exist alone and count them as skipped\n"
    "  --sync               flush each cell to the disk before reporting it written\n"
    "  -q                   no progress line\n"
    "  --progress-lines     progress on stdout as tab-separated lines, as\n"
    "                       harlune-convert gives them\n"
    "  --shard K/N          make only the cells whose place in the sorted list\n"
    "                       is K modulo N (K from 0 to N-1), to split a run; the\n"
    "                       run keeps a journal of its cells in\n"
    "                       OUTDIR/.harlune-journal/shard-K-of-N.jsonl\n"
    "  --allow-remote-sources  open sources on the network (/vsicurl/, /vsis3/,\n"
    "                       http://), given or named inside a VRT\n"
    "  --trust-vrt          let a VRT read files outside its own folder and raw\n"
    "                       bands (the bytes of any file); without it both are\n"
    "                       refused\n"
    "  --plan PLAN          look at every source once and write PLAN: the options\n"
    "                       that decide the cells (all but -o, -j, --force,\n"
    "                       --skip-existing, --sync, -q, --progress-lines,\n"
    "                       --shard and --list-cells), the sources and the cells\n"
    "                       with the sources each needs; make none (--force\n"
    "                       replaces an existing PLAN)\n"
    "  --from-plan PLAN     make the cells of PLAN (with --shard, those of the\n"
    "                       shard), opening only the sources they need; a source\n"
    "                       changed since planning is refused. The options that\n"
    "                       decide the cells come from PLAN and may not be given\n"
    "  --status OUTDIR      sum the journals that runs with --shard or\n"
    "                       --from-plan keep in OUTDIR/.harlune-journal: cells\n"
    "                       made, without data, failed and to go, then each\n"
    "                       failure\n"
    "  --list-cells         print the place under OUTDIR of each cell the run\n"
    "                       would make (e010/n45.dt2), one a line; make none\n"
    "  -h, --help           show this help\n"
    "  --version            show the version\n"
    "\n"
    "Header options, each written where the standard places it:\n"
    "  --security S|C|R|U   security classification, UHL and DSI (default U)\n"
    "  --release-markings XX  DSI control and release markings (default blank)\n"
    "  --handling TEXT      DSI handling description, up to 27 characters\n"
    "  --merge-version L    DSI match/merge version, A to Z (default A)\n"
    "  --maintenance-date YYMM, --merge-date YYMM\n"
    "                       DSI dates (default 0000: none)\n"
    "  --maintenance-code NNNN  DSI maintenance description (default 0000)\n"
    "  --collection-system TEXT  DSI collection system, up to 10 characters\n"
    "  --absolute-horizontal-accuracy M, --absolute-vertical-accuracy M,\n"
    "  --relative-horizontal-accuracy M, --relative-vertical-accuracy M\n"
    "                       accuracies in whole metres, UHL and ACC (default NA)\n"
    "\n"
    "Exit status: 0 all made (or skipped), 1 any failed or none made, 2 usage\n"
    "error. --plan: 0 written, 1 a source refused or no cell to make. --status:\n"
    "0 every cell done, 1 cells failed or to go, 3 no journal or journals that\n"
    "cannot be summed.\n"
    "\n"
    "Examples:\n"
    "  harlune-make -o dted N45E010.hgt                 dted/e010/n45.dt2 from a 1\" tile\n"
    "  harlune-make -o dted --level 1 cop30/*.tif       a Copernicus tile set at Level 1\n"
    "  harlune-make -o dted --resampling average utm.tif\n";

// The most that -j takes. Its square, 1,048,576, also bounds --band, so changing this moves that
// limit as well.
constexpr long kMostJobs = 1024;
// The usage error for --producer spells this 8 out in its text, so the two change together.
constexpr std::size_t kProducerWidth = 8;
// West, south, east and north: the number of arguments that readBounds consumes after --bounds.
constexpr int kBoundsValues = 4;

// One of the words an option takes, as the value it stands for.
template <class Value, std::size_t N>
bool readChoice(const std::string& text, const std::pair<const char*, Value> (&choices)[N], Value& value) {
    // The match is exact and minds case, so "Cubic" is not "cubic". Where no word matches, value
    // is left as it was, which keeps the field's default. The array's length N is deduced, so a
    // new word needs just a new entry in its table.
    for (const auto& [name, meaning] : choices) {
        if (text == name) {
            value = meaning;
            return true;
        }
    }
    return false;
}

// The usage error for --resampling and the usage text list these words again, so a new method has
// to be added there as well.
const std::pair<const char*, Resampling> kMethods[] = {{"nearest", Resampling::Nearest},
                                                       {"bilinear", Resampling::Bilinear},
                                                       {"cubic", Resampling::Cubic},
                                                       {"average", Resampling::Average}};
// SourceVerticalDatum::FromSource has no word here: it is what the field holds when the option is
// not given, and it cannot be asked for by name.
const std::pair<const char*, SourceVerticalDatum> kSourceDatums[] = {{"egm96", SourceVerticalDatum::Egm96},
                                                                     {"egm2008", SourceVerticalDatum::Egm2008},
                                                                     {"ellipsoid", SourceVerticalDatum::Ellipsoid},
                                                                     {"as-labelled", SourceVerticalDatum::AsLabelled}};

// Four whole degrees after --bounds: west, south, east, north. A west edge
// east of the east edge is a box across the antimeridian, taken on past 180°
// as cellsMeeting reads longitudes.
bool readBounds(int argc, const char* const* argv, int& i, Bounds& box) {
    // On entry i stands on --bounds, so the last value is argv[i + 4]. With --bounds at 1 and four
    // values argc is 6, and 5 >= 6 lets them through; with three values argc is 5 and the box is
    // refused before anything past the end is read.
    if (i + kBoundsValues >= argc) return false;
    int values[kBoundsValues];
    const long limits[kBoundsValues] = {180, 90, 180, 90};
    for (int k = 0; k < kBoundsValues; ++k) {
        // Longitudes may run from -180 to 180 and latitudes from -90 to 90. On success i is left
        // on the fourth value, which the caller relies on both to go on with the next argument and
        // to copy the option together with its values.
        if (!batch::readNumber(argv[++i], -limits[k], limits[k], values[k])) return false;
    }
    box = {double(values[0]), double(values[1]), double(values[2]), double(values[3])};
    // For 179 -1 -179 1 the east edge becomes 181, giving a box two degrees wide.
    if (box.west > box.east) box.east += 360;
    // This test comes after the shift, so it also catches 180 to -180, whose east edge becomes 180
    // and leaves no width. The whole globe is written -180 to 180. Equal edges and a south edge
    // above the north one are refused.
    return box.west < box.east && box.south < box.north;
}

// A finite number written as a whole: "-32000", "-9999.5", "1e38".
bool readHeight(const std::string& text, double& value) {
    // strtod skips leading white space and reads empty text as 0 with end at the start, which
    // would pass the test below. Both are therefore turned away first.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole text has to be used up, so "12m" fails at the m. The finite test refuses "nan" and
    // "inf", which strtod accepts, and "1e999", which overflows to infinity.
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// The producer's header field an option sets, if it is one.
const dted::ProducerField* producerField(const std::string& arg) {
    // The pointer handed back leads into the table behind producerFields(), so that table has to
    // outlive this call. A null result means the argument is no header option, on which both
    // readArguments and decidesCells depend.
    for (const auto& field : dted::producerFields()) {
        if (batch::isOption(arg, field.option)) return &field;
    }
    return nullptr;
}

// An empty value is refused whatever the syntax, and the width is an upper limit: a shorter value
// passes here if the field's syntax takes it.
bool takesValue(const dted::ProducerField& field, const std::string& value) {
    return !value.empty() && value.size() <= dted::widthOf(field) && dted::followsSyntax(field.syntax, value);
}

// Accepts the ASCII characters from space to tilde. A byte of a UTF-8 letter is refused whether
// char is signed (it is negative, below the space) or unsigned (it is above the tilde). Empty text
// passes.
bool printable(const std::string& text) {
    for (char c : text) {
        if (c < ' ' || c > '~') return false;
    }
    return true;
}

// The options a plan takes in, which its shards may not give again.
bool decidesCells(const std::string& arg) {
    // An option that readArguments takes and that changes the cells has to be listed here. Left
    // out, it would be recorded in otherOptions instead: --plan would refuse it, and --from-plan
    // would accept it without using it, since the settings of the cells come from the plan.
    static const char* const kDeciding[] = {"--level",          "--bounds",
                                            "--resampling",     "--band",
                                            "--source-nodata",  "--producer",
                                            "--edition",        "--compilation-date",
                                            "--vertical-datum", "--source-vertical-datum",
                                            "--keep-heights",   "--allow-remote-sources",
                                            "--trust-vrt"};
    for (const char* name : kDeciding) {
        if (batch::isOption(arg, name)) return true;
    }
    // The header options come from their table, so one added there counts as deciding cells
    // without a change to the list above.
    return producerField(arg) != nullptr;
}

// The options besides the plan's own that a planning run takes.
bool plansWith(const std::string& option) { return option == "--plan" || option == "--force"; }

// Looks at the forms in the order --status, --plan, --from-plan, and gives the usage error or
// empty text. Mixed forms are caught by otherOptions: with --plan P --from-plan Q the planning
// branch finds --from-plan there and refuses it, and --status refuses both in the same way.
std::string checkPlanForms(const MakeCommand& command) {
    if (!command.statusFolder.empty()) {
        // --status itself is kept out of otherOptions, so an entry there means that something else
        // was given beside it.
        if (!command.sources.empty() || !command.decidingArguments.empty() || !command.otherOptions.empty())
            return "--status takes an output folder and nothing else";
        return "";
    }
    if (!command.planFile.empty()) {
        // --plan is recorded in otherOptions like the rest, which is why plansWith has to let it
        // through. With -o given as well, the first entry that does not belong is named in the
        // error.
        for (const auto& option : command.otherOptions) {
            if (!plansWith(option)) return option + " has no place in planning: give it to the runs --from-plan";
        }
        if (command.sources.empty()) return "expected at least one SOURCE";
        return "";
    }
    // A command that passes here still goes through the later checks in checkCommand, since a run
    // from a plan needs an output folder as any making run does.
    if (!command.fromPlan.empty()) {
        // decidingArguments holds the arguments as they were typed, so its front is the first
        // deciding option of the command line, with its value attached if it was written with an
        // equals sign.
        if (!command.decidingArguments.empty())
            return "--from-plan takes " + command.decidingArguments.front() + " from the plan: give it when planning";
        if (!command.sources.empty()) return "--from-plan takes the sources from the plan: give them when planning";
    }
    return "";
}

std::string checkCommand(const MakeCommand& command) {
    const std::string planForm = checkPlanForms(command);
    // Planning and --status end here even when they are in order: they need no -o, and --status no
    // SOURCE, so the checks below would refuse them wrongly.
    if (!planForm.empty() || !command.statusFolder.empty() || !command.planFile.empty()) return planForm;
    if (command.force && command.skipExisting) return "--force and --skip-existing cannot go together";
    // A listing names the cells by their places under the output folder, so it can do without the
    // folder itself.
    if (command.outputFolder.empty() && !command.listCells) return "expected -o OUTDIR";
    // With --from-plan the sources stand in the plan, and checkPlanForms has already refused any
    // given beside it.
    if (command.sources.empty() && command.fromPlan.empty()) return "expected at least one SOURCE";
    return "";
}

}  // namespace

const char* makeUsageText() { return kUsage; }

namespace {

// The arguments as options and sources, without the rules between them.
MakeCommand readArguments(int argc, const char* const* argv) {
    MakeCommand command;
    for (int i = 1; i < argc; ++i) {
        // Options with values move i forward, so the place where this one began is kept:
        // argv[first] to argv[i] is then the option with its values, as copied into
        // decidingArguments below.
        const int first = i;
        const std::string arg = argv[i];
        std::string value;
        // Takes i and value by reference: a value that is an argument of its own moves i onto it.
        // value is new for each argument, so nothing is left in it from an earlier option.
        const auto valueOf = [&](const char* name) { return batch::optionValue(arg, name, argc, argv, i, value); };
        // Help and version return at once, so arguments after them are not looked at. A mistake
        // before them is still reported, because the loop has then already returned.
        if (arg == "-h" || arg == "--help") {
            command.form = MakeForm::Help;
            return command;
        } else if (arg == "--version") {
            command.form = MakeForm::Version;
            return command;
        } else if (arg == "--force") {
            command.force = true;
        } else if (arg == "--skip-existing") {
            command.skipExisting = true;
        } else if (arg == "--sync") {
            command.sync = true;
        } else if (arg == "-q") {
            command.quiet = true;
        } else if (arg == "--list-cells") {
            command.listCells = true;
        } else if (arg == "--progress-lines") {
            command.progressLines = true;
        } else if (arg == "--allow-remote-sources") {
            command.allowRemoteSources = true;
        } else if (arg == "--keep-heights") {
            command.keepHeights = true;
        } else if (arg == "--trust-vrt") {
            command.trustVrt = true;
        } else if (batch::isOption(arg, "-o")) {
            // Here and in the branches below the field may be set although the value was refused.
            // That does no harm because the usageError check after the chain returns the command
            // before anything else is made of it.
            if (!valueOf("-o") || value.empty()) command.usageError = "-o needs a folder";
            command.outputFolder = value;
        } else if (batch::isOption(arg, "-j")) {
            if (!valueOf("-j") || !batch::readNumber(value, 1, kMostJobs, command.jobs)) {
                command.usageError = "-j needs a number of cells from 1 to " + std::to_string(kMostJobs);
            }
        } else if (batch::isOption(arg, "--level")) {
            // Read into a local because the field is optional: 0 is a level that can be asked for,
            // and no value at all means that the sources' spacing decides.
            int level = 0;
            if (!valueOf("--level") || !batch::readNumber(value, 0, 2, level))
                command.usageError = "--level needs a level: 0, 1 or 2";
            command.level = level;
        } else if (arg == "--bounds") {
            // Compared exactly, without the isOption test of the options with one value: the four
            // numbers are separate arguments, and readBounds steps over them itself.
            Bounds box;
            if (!readBounds(argc, argv, i, box)) {
                command.usageError =
                    "--bounds needs W S E N in whole degrees, south below north and west apart from east";
            }
            command.bounds = box;
        } else if (batch::isOption(arg, "--resampling")) {
            if (!valueOf("--resampling") || !readChoice(value, kMethods, command.resampling)) {
                command.usageError = "--resampling needs nearest, bilinear, cubic or average";
            }
        } else if (batch::isOption(arg, "--band")) {
            // 0 cannot be given, as it is the field's default and means that the source must have
            // a single band.
            if (!valueOf("--band") || !batch::readNumber(value, 1, kMostJobs * kMostJobs, command.band)) {
                command.usageError = "--band needs a band number from 1";
            }
        } else if (batch::isOption(arg, "--source-nodata")) {
            // The field is optional for the same reason as the level: 0 is a value a source may
            // use for void, so it cannot also mean that none was given.
            double noData = 0;
            if (!valueOf("--source-nodata") || !readHeight(value, noData)) {
                command.usageError = "--source-nodata needs a number, the value the source stores where it has no data";
            }
            command.sourceNoData = noData;
        } else if (batch::isOption(arg, "--producer")) {
            // The size is counted in bytes. As printable lets through ASCII alone, a value that
            // passes has as many characters as bytes.
            if (!valueOf("--producer") || value.size() > kProducerWidth || !printable(value)) {
                command.usageError = "--producer needs up to 8 printable ASCII characters";
            }
            command.producer = value;
        } else if (const dted::ProducerField* field = producerField(arg)) {
            // One branch serves the whole table of header fields: the field found gives the
            // option's name, its width, its syntax and the words for the error.
            if (!valueOf(field->option) || !takesValue(*field, value)) {
                command.usageError = std::string(field->option) + " needs " + dted::syntaxWords(field->syntax);
                if (field->syntax == dted::FieldSyntax::Text)
                    command.usageError += ", up to " + std::to_string(dted::widthOf(*field)) + " characters";
            }
            // field->value is a pointer to a member, and -> binds tighter than .*, so this sets
            // the member of producerValues that the table names for the option.
            command.producerValues.*field->value = value;
        } else if (batch::isOption(arg, "--compilation-date")) {
            // 0000, which means no date for the maintenance and merge dates, is refused by name
            // here. To have the current month the option is left out, which leaves the field
            // empty.
            if (!valueOf("--compilation-date") || value.size() != 4 || value == "0000" ||
                !dted::followsSyntax(dted::FieldSyntax::YearMonth, value)) {
                command.usageError = "--compilation-date needs YYMM with a month from 01 to 12";
            }
            command.compilationDate = value;
        } else if (batch::isOption(arg, "--edition")) {
            if (!valueOf("--edition") || !batch::readNumber(value, 1, 99, command.edition)) {
                command.usageError = "--edition needs a number from 1 to 99";
            }
        } else if (batch::isOption(arg, "--vertical-datum")) {
            // E08 is not taken: that label comes from --keep-heights, once the sources have shown
            // that their heights are above EGM2008.
            if (!valueOf("--vertical-datum") || (value != "MSL" && value != "E96")) {
                command.usageError = "--vertical-datum needs MSL or E96";
            }
            command.verticalDatum = value;
        } else if (batch::isOption(arg, "--source-vertical-datum")) {
            if (!valueOf("--source-vertical-datum") || !readChoice(value, kSourceDatums, command.sourceVerticalDatum)) {
                command.usageError = "--source-vertical-datum needs egm96, egm2008, ellipsoid or as-labelled";
            }
        } else if (batch::isOption(arg, "--shard")) {
            if (!valueOf("--shard") || !batch::readShard(value, command.shardIndex, command.shardCount)) {
                command.usageError = batch::kShardUsage;
            }
            command.sharded = true;
        } else if (batch::isOption(arg, "--plan")) {
            // An empty name is refused because an empty planFile is how the rest of the program
            // knows that --plan was not given; let through, --plan with an empty value would start
            // an ordinary run. The same holds for --from-plan and --status.
            if (!valueOf("--plan") || value.empty()) command.usageError = "--plan needs a file to write the plan to";
            command.planFile = value;
        } else if (batch::isOption(arg, "--from-plan")) {
            if (!valueOf("--from-plan") || value.empty()) command.usageError = "--from-plan needs a plan file";
            command.fromPlan = value;
        } else if (batch::isOption(arg, "--status")) {
            if (!valueOf("--status") || value.empty()) command.usageError = "--status needs an output folder";
            command.statusFolder = value;
        } else if (arg == "--") {
            // Everything after -- is a source, even a name that begins with a dash. The inner loop
            // takes i to argc, which ends the outer one too.
            for (++i; i < argc; ++i) command.sources.emplace_back(argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            command.usageError = "unknown option " + arg;
        } else {
            command.sources.push_back(arg);
        }
        // The first mistake ends the reading. Otherwise a later one would overwrite its text, and
        // the records below would take in an option that was not understood.
        if (!command.usageError.empty()) return command;
        if (decidesCells(arg)) {
            // The values go in as separate entries, just as given: --level 1 adds two and --bounds
            // five. This is the form parseDecidingArguments takes back.
            command.decidingArguments.insert(command.decidingArguments.end(), argv + first, argv + i + 1);
        } else if (arg[0] == '-' && arg != "--" && !batch::isOption(arg, "--status")) {
            // Just the name is kept, for messages and for plansWith: --shard=0/4 becomes --shard
            // and -j8 becomes -j. Without an equals sign find gives npos, and substr then takes
            // the whole argument.
            command.otherOptions.push_back(arg.rfind("--", 0) == 0 ? arg.substr(0, arg.find('=')) : arg.substr(0, 2));
        }
    }
    return command;
}

}  // namespace

MakeCommand parseMakeCommand(int argc, const char* const* argv) {
    MakeCommand command = readArguments(argc, argv);
    // Help and version skip the rules, or --help alone would be refused for lacking -o. An error
    // from the reading stays in place.
    if (command.form == MakeForm::Run && command.usageError.empty()) command.usageError = checkCommand(command);
    return command;
}

MakeCommand parseDecidingArguments(const std::vector<std::string>& arguments) {
    // The first entry fills the place of the program's name, which readArguments steps over. The
    // rest point into the caller's strings, which outlive the call, and the command keeps copies
    // of its own.
    std::vector<const char*> argv{"harlune-make"};
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    MakeCommand command = readArguments(static_cast<int>(argv.size()), argv.data());
    if (!command.usageError.empty()) return command;
    // checkCommand is not used here, as it would ask for -o and a SOURCE. Instead whatever does
    // not decide cells is refused; the status folder needs its own test because --status is not
    // recorded in otherOptions.
    if (command.form != MakeForm::Run || !command.sources.empty() || !command.otherOptions.empty() ||
        !command.statusFolder.empty() || !command.planFile.empty() || !command.fromPlan.empty()) {
        command.usageError = "the options hold more than options that decide cells";
    }
    return command;
}

}  // namespace make
