/*
 * Converts between four ASCII digits and an int, one character at a time, with no terminator read
 * or written.
 */
#include "dted/digit_field.h"

#include "dted/dted_layout.h"

namespace dted {

std::optional<int> parseFourDigits(const char* field) {
    int value = 0;
    for (std::size_t i = 0; i < kDigitFieldWidth; ++i) {
        const char c = field[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

void writeFourDigits(int value, char* field) {
    // Fills from the right: 42 gives 2, 4, 0, 0, so the field reads 0042.
    for (std::size_t i = kDigitFieldWidth; i-- > 0;) {
        field[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

}  // namespace dted
