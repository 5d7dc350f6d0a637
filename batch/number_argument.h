// A whole number given on the command line, within bounds.
#pragma once

#include <cstdint>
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

// The same for numbers past an int's and, on Windows, a long's reach.
inline bool readNumber(const std::string& text, long long least, long long most, std::int64_t& number) {
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < least || value > most) return false;
    number = value;
    return true;
}

}  // namespace batch
