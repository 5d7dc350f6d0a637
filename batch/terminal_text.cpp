/*
 * Turns arbitrary bytes into text that a terminal shows without obeying it. escapedForTerminal
 * walks the string: ASCII goes through appendAscii, higher bytes through utf8SequenceLength, and
 * valid characters that neither control the terminal nor steer layout are copied unchanged. The
 * rest is escaped byte by byte, so broken UTF-8 stays visible.
 */
#include "batch/terminal_text.h"

#include <cstdio>
#include <cstring>

#include "batch/path_style.h"

namespace batch {

namespace {

struct Range {
    char32_t first, last;
};

// Characters that steer how text is laid out rather than show anything:
// Unicode's format characters (bidirectional embeddings, overrides and
// isolates, zero-width characters, the byte order mark, tags, ...) and the
// line and paragraph separators. A name holding them could reorder or
// break how a line reads.
constexpr Range kLayoutCharacters[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

bool steersLayout(char32_t codePoint) {
    for (const Range& range : kLayoutCharacters) {
        if (codePoint >= range.first && codePoint <= range.last) return true;
    }
    return false;
}

}  // namespace

// Returns 0 when no valid sequence starts at `at`, which must lie inside the text; codePoint may
// then hold a partial value. E2 80 AE starts as 2, grows to 0x80 and ends as 0x202E, length 3.
std::size_t utf8SequenceLength(const std::string& text, std::size_t at, char32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        lowest = 0x80;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = 0x800;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // The checks on single bytes let these through: E0 80 80 decodes to 0, below 0x800, and F4 90
    // 80 80 to 0x110000.
    return codePoint < lowest || surrogate || codePoint > 0x10FFFF ? 0 : length;
}

namespace {

void appendEscaped(std::string& out, unsigned char c, const char* format) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, c);
    out += escape;
}

// For bytes below 0x80 only: where char is signed, a higher one is negative and would pass for a
// control character.
void appendAscii(std::string& out, char c) {
    static const char kNamed[] = "\a\b\t\n\v\f\r\\";
    // kLetters matches kNamed place by place. strchr also finds the closing NUL, hence the test
    // for '\0' below; a NUL byte becomes \000.
    static const char kLetters[] = "abtnvfr\\";
    if (c == '\\' && kBackslashSeparatesFolders) {
        out += c;
    } else if (const char* named = c != '\0' ? std::strchr(kNamed, c) : nullptr) {
        out += '\\';
        out += kLetters[named - kNamed];
    } else if (c < 0x20 || c == 0x7F) {
        // Three digits even for small values, so that a digit after it is not read into the
        // escape: ESC and then 1 give \0331.
        appendEscaped(out, static_cast<unsigned char>(c), "\\%03o");
    } else {
        out += c;
    }
}

}  // namespace

std::string escapedForTerminal(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            appendAscii(out, text[at++]);
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = utf8SequenceLength(text, at, codePoint);
        const bool printable = length > 0 && !(codePoint >= 0x80 && codePoint <= 0x9F) && !steersLayout(codePoint);
        if (printable) {
            out.append(text, at, length);
            at += length;
            continue;
        }
        // A byte that starts no valid sequence is escaped alone and decoding resumes at the next;
        // a valid but unwanted character is escaped whole, U+202E as \xe2\x80\xae.
        for (const std::size_t end = at + (length > 0 ? length : 1); at < end; ++at) {
            appendEscaped(out, static_cast<unsigned char>(text[at]), "\\x%02x");
        }
    }
    return out;
}

}  // namespace batch
