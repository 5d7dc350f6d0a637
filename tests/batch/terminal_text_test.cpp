// Names from outside printed so that they can neither fake a line of output
// nor drive the terminal, and so that the printed form reads back exactly.
#include "batch/terminal_text.h"

#include <gtest/gtest.h>

#include "batch/path_style.h"

namespace {

// One name and the bytes expected for it on the terminal; the text is compared as bytes, so
// neither side depends on the locale.
struct EscapeCase {
    const char* name;
    // A std::string rather than a char pointer, since OtherControlsInOctal holds a NUL: its
    // explicit length of 5 keeps the bytes after it, where a C string would end at "a".
    std::string text;
    std::string printed;
};

// gtest finds this through the argument's namespace and prints the case's name; without it a
// parameter is shown as a dump of the object's bytes.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class TerminalText : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(TerminalText, EscapesWhatATerminalWouldActOn) {
    EXPECT_EQ(batch::escapedForTerminal(GetParam().text), GetParam().printed);
}

// Valid UTF-8 is not enough to be kept: C2 9B decodes properly to U+009B, a control that opens a
// terminal sequence, and is escaped byte by byte like the malformed cases. Some literals are split
// because a \x escape swallows all hex digits after it: "\x9b31m" in one piece would read 9b31 as
// a single value. Octal escapes stop after three digits and need no split. The closing function
// gives gtest the test's name, which must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Names, TerminalText,
    ::testing::Values(EscapeCase{"PlainPath", "/data/dted/e010/n45.dt1", "/data/dted/e010/n45.dt1"},
                      EscapeCase{"FakedLine", "a.dt1\nFile written successfully", "a.dt1\\nFile written successfully"},
                      EscapeCase{"NamedControls", "\a\b\t\v\f\r", "\\a\\b\\t\\v\\f\\r"},
                      EscapeCase{"EscapeSequence", "\033]0;owned\007x", "\\033]0;owned\\ax"},
                      EscapeCase{"OtherControlsInOctal", std::string("a\0b\001\177", 5), "a\\000b\\001\\177"},
                      EscapeCase{"BackslashDoubledUnlessASeparator", "a\\nb",
                                 batch::kBackslashSeparatesFolders ? "a\\nb" : "a\\\\nb"},
                      EscapeCase{"ValidUtf8Kept", "Z\xc3\xbcrich/\xe5\x9c\xb0\xe5\x9b\xb3/\xf0\x9f\x97\xba.dt1",
                                 "Z\xc3\xbcrich/\xe5\x9c\xb0\xe5\x9b\xb3/\xf0\x9f\x97\xba.dt1"},
                      EscapeCase{"InvalidBytes", "\xff\xfe.dt1", "\\xff\\xfe.dt1"},
                      EscapeCase{"TruncatedSequence", "a\xe5\x9c", "a\\xe5\\x9c"},
                      EscapeCase{"Overlong", "\xc0\xaf", "\\xc0\\xaf"},
                      EscapeCase{"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
                      EscapeCase{"PastUnicode", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
                      EscapeCase{"C1ControlIntroducer",
                                 "a\xc2\x9b"
                                 "31m",
                                 "a\\xc2\\x9b31m"},
                      // Characters that reorder or break how the line reads.
                      EscapeCase{"RightToLeftOverride", "cod\xe2\x80\xaegnp.dt1", "cod\\xe2\\x80\\xaegnp.dt1"},
                      EscapeCase{"IsolatesAroundText",
                                 "\xe2\x81\xa6"
                                 "a\xe2\x81\xa9",
                                 "\\xe2\\x81\\xa6a\\xe2\\x81\\xa9"},
                      EscapeCase{"ZeroWidthSpace", "a\xe2\x80\x8b.dt1", "a\\xe2\\x80\\x8b.dt1"},
                      EscapeCase{"ByteOrderMark", "\xef\xbb\xbfn45.dt1", "\\xef\\xbb\\xbfn45.dt1"},
                      EscapeCase{"LineSeparator",
                                 "a\xe2\x80\xa8"
                                 "b",
                                 "a\\xe2\\x80\\xa8"
                                 "b"},
                      EscapeCase{"TagCharacter", "a\xf3\xa0\x80\x81", "a\\xf3\\xa0\\x80\\x81"}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

}  // namespace
