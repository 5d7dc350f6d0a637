// Text from outside the program, file names above all, made safe to print:
// a name could otherwise fake a line of output or drive the terminal.
#pragma once

#include <cstddef>
#include <string>

namespace batch {

// Control characters as C escapes (\n, \t, ... and \033 style octal for the
// rest), a backslash as \\ (but where it separates folders), and each byte
// that is not part of valid UTF-8, or that encodes a C1 control character or
// a character that steers layout (bidirectional controls such as U+202E,
// other format characters, line and paragraph separators), as \xff style
// hex. Everything else, printable UTF-8 included, is left as it is.
std::string escapedForTerminal(const std::string& text);

// The length of the valid UTF-8 sequence of more than one byte at `at`, its
// character in `codePoint`; 0 for none. Overlong forms, surrogates and code
// points past U+10FFFF are not valid.
std::size_t utf8SequenceLength(const std::string& text, std::size_t at, char32_t& codePoint);

}  // namespace batch
