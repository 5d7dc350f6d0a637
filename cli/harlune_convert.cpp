// harlune-convert: the command-line face of the Convert command.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "exit_codes.h"
#include "single_convert.h"

namespace {

// Reads the arguments for converting one cell, then hands the two paths and the force flag to
// convertOneCell, whose result is the exit status. The same usage text serves a request for help
// on stdout and a usage error on stderr. No file is touched until the whole argument list has been
// accepted.
const char* const kUsage =
    "Usage: harlune-convert INPUT OUTPUT [--force]\n"
    "\n"
    "Reads the DTED cell INPUT and writes it to OUTPUT.\n"
    "\n"
    "Both names must end in an extension of the form .DT<level> (any case,\n"
    "e.g. n45.dt1). The last character of each name is its level:\n"
    "  INPUT level 1, OUTPUT level 2   the Level 1 cell (3\" posts) is converted to\n"
    "                                  Level 2 (1\" posts) by linear interpolation\n"
    "  the same level on both          the cell is copied as it stands\n"
    "  any other pair                  refused\n"
    "\n"
    "Options:\n"
    "  --force     replace OUTPUT if it exists (otherwise it is left alone)\n"
    "  -h, --help  show this help\n"
    "\n"
    "Exit status: 0 written, 1 failed, 2 usage error.\n"
    "Example: harlune-convert e010/n45.dt1 n45.dt2\n";

int usageError(const std::string& why) {
    std::cerr << "harlune-convert: " << why << "\n\n" << kUsage;
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> paths;
    bool force = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::cout << kUsage;
            // Returns at once, so help needs no paths and whatever follows it is not looked at; an
            // unknown option before it is still refused.
            return kExitSuccess;
        }
        if (arg == "--force") {
            force = true;
        } else if (arg == "--") {
            // Takes everything left as a path, even names starting with a dash. The inner loop
            // moves the shared index to argc, which ends the outer loop too.
            for (++i; i < argc; ++i) paths.emplace_back(argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // The length test lets a lone "-" through as a path.
            return usageError("unknown option " + arg);
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.size() != 2) return usageError("expected INPUT and OUTPUT");
    return convertOneCell(paths[0], paths[1], force);
}
