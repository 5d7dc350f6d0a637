/*
 * Turns the command line into one StartRequest, reading the arguments from left to right. The
 * first one that settles the matter ends the reading, so `--help --bogus` shows the help and the
 * unknown option goes unnoticed.
 */
#include "app/start_arguments.h"

namespace {

const char* const kUsage =
    "Usage: harlune [CELL]\n"
    "       harlune --help | --version\n"
    "\n"
    "Harlune converts DTED elevation cells between Levels 0, 1 and 2, makes\n"
    "them from other elevation models, checks deliveries of them and shows\n"
    "what they hold. This program opens its window, which does all four.\n"
    "CELL, a file whose name ends in .dt0, .dt1 or .dt2, is put in the Load\n"
    "field.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

const char* startUsageText() { return kUsage; }

StartRequest parseStartArguments(int argc, const char* const* argv) {
    StartRequest request;
    bool noMoreOptions = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!noMoreOptions && arg == "--help") return {StartForm::Help, "", ""};
        if (!noMoreOptions && arg == "--version") return {StartForm::Version, "", ""};
        if (!noMoreOptions && arg == "--") {
            noMoreOptions = true;
        } else if (!noMoreOptions && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short to count as an option and is taken as the cell, as is
            // "--help" once "--" has gone before.
            return {StartForm::UsageError, "", "unknown option " + arg};
        } else if (!request.cell.empty()) {
            // An empty argument leaves request.cell empty, so a name after it is still accepted.
            return {StartForm::UsageError, "", "one cell at most"};
        } else {
            request.cell = arg;
        }
    }
    return request;
}
