#include "batch/json_text.h"

#include <cstdio>

#include "batch/terminal_text.h"

namespace batch {

namespace {

constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

std::string unicodeEscape(unsigned char c) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", c);
    return escape;
}

}  // namespace

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    char32_t codePoint = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += unicodeEscape(c);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const std::size_t length = utf8SequenceLength(text, i, codePoint)) {
            out.append(text, i, length);
            i += length - 1;
        } else {
            out += kReplacementCharacter;
        }
    }
    return out + "\"";
}

}  // namespace batch
