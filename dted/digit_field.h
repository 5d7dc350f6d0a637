// The header's four-digit count and interval fields.
#pragma once

#include <optional>

namespace dted {

// The value of a field of exactly four ASCII digits; nothing when any
// character is not a digit.
std::optional<int> parseFourDigits(const char* field);

// Writes 0 to 9999 as four digits with leading zeros.
void writeFourDigits(int value, char* field);

}  // namespace dted
