// Options with a value, as both command lines take them.
#pragma once

#include <string>

namespace batch {

// The value of an option given as "-j 4" or "-j4" (`name` "-j"), or as
// "--level 1" or "--level=1" (`name` "--level"); false when there is none.
inline bool optionValue(const std::string& arg, const std::string& name, int argc, const char* const* argv, int& i,
                        std::string& value) {
    if (arg.size() > name.size()) {
        value = arg.substr(name.size() + (name.size() > 2 ? 1 : 0));
        return true;
    }
    if (i + 1 >= argc) return false;
    value = argv[++i];
    return true;
}

// True when `arg` is option `name`, with its value joined to it or not.
inline bool isOption(const std::string& arg, const std::string& name) {
    if (name.size() == 2) return arg.rfind(name, 0) == 0;
    return arg == name || arg.rfind(name + "=", 0) == 0;
}

}  // namespace batch
