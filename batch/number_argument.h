// A whole number given on the command line, within bounds.
#pragma once

#include <cstdlib>
#include <string>

namespace batch {

// True, with `number` set, when `text` is a decimal number from `least` to
// `most` and nothing else.
inline bool readNumber(const std::string& text, long least, long most, int& number) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < least || value > most) return false;
    number = static_cast<int>(value);
    return true;
}

}  // namespace batch
