// Text from outside the program, file names above all, made safe to print:
// a name could otherwise fake a line of output or drive the terminal.
#pragma once

#include <string>

// Control characters as C escapes (\n, \t, ... and \033 style octal for the
// rest), a backslash as \\ (but where it separates folders), and each byte that is not part of valid UTF-8, or
// that encodes a C1 control character, as \xff style hex. Everything else,
// printable UTF-8 included, is left as it is.
std::string escapedForTerminal(const std::string& text);
