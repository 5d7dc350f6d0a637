/*
 * Builds JSON text from bytes of any kind. jsonString goes through them once, escaping or copying
 * as it goes, and jsonName joins two such strings into a member. isUtf8 and jsonString rest on the
 * same utf8Length, so the hex copy is added exactly when the name's string had to replace a byte.
 */
#include "batch/json_text.h"

#include <cstdio>

#include "batch/terminal_text.h"

namespace batch {

namespace {

constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

std::string unicodeEscape(unsigned char c) {
    // Six characters and the terminating NUL fit in 8.
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", c);
    return escape;
}

// Where the bytes from `i` on begin a whole UTF-8 character, its length; else 0.
std::size_t utf8Length(const std::string& text, std::size_t i) {
    char32_t codePoint = 0;
    return utf8SequenceLength(text, i, codePoint);
}

}  // namespace

bool isUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) < 0x80) continue;
        const std::size_t length = utf8Length(text, i);
        if (length == 0) return false;
        // The loop's own ++i steps over the last byte: a 3-byte character adds 2 here.
        i += length - 1;
    }
    return true;
}

std::string hexBytes(const std::string& text) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : text) {
        // Without the cast a byte from 0x80 up could be negative and index before the table.
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    return hex;
}

std::string jsonName(const std::string& key, const std::string& name) {
    std::string member = jsonString(key) + ":" + jsonString(name);
    if (!isUtf8(name)) member += "," + jsonString(key + "_bytes") + ":" + jsonString(hexBytes(name));
    return member;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            // JSON itself demands the escape only below 0x20; 0x7F is escaped as well.
            out += unicodeEscape(c);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const std::size_t length = utf8Length(text, i)) {
            out.append(text, i, length);
            i += length - 1;
        } else {
            out += kReplacementCharacter;
        }
    }
    return out + "\"";
}

}  // namespace batch
