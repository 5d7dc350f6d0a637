// A usage error as every program here prints it: "PROGRAM: WHY", then where
// the help is; the whole help would push the error off the screen.
#pragma once

#include <string>

namespace batch {

inline std::string usageErrorText(const std::string& program, const std::string& why) {
    return program + ": " + why + "\nTry '" + program + " --help'.\n";
}

}  // namespace batch
