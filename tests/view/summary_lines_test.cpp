// The header fields that are codes, explained beside the code itself; the
// lines wrapped to a width, their values kept in their column.
#include "view/summary_lines.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Gives the value of the first line with this label. If there is none, the text returned names the
// label, so the failed comparison shows what was looked for.
std::string valueOf(const dted::CellSummary& summary, const std::string& label) {
    for (const auto& line : view::summaryLines(summary)) {
        if (line.label == label) return line.value;
    }
    return "(no line " + label + ")";
}

// Each case pairs a code as the header holds it with the text expected for it; one date serves for
// both merge and compilation.
struct CodeCase {
    const char* partialCell;
    const char* partialText;
    const char* date;
    const char* dateText;
};

class Codes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(Codes, AreExplainedBesideTheCode) {
    const CodeCase& c = GetParam();
    dted::CellSummary summary;
    summary.partialCell = c.partialCell;
    // The maintenance date stays at 0000 in every case, which must read as none and not as a month
    // 0.
    summary.maintenanceDate = "0000";
    summary.mergeDate = c.date;
    summary.compilationDate = c.date;
    EXPECT_EQ(valueOf(summary, "partial cell"), c.partialText);
    EXPECT_EQ(valueOf(summary, "dates"),
              std::string("maintenance 0000 (none), merge ") + c.dateText + ", compilation " + c.dateText);
}

// Dates are two digits of year and two of month. Year 99 is read as 1999 but 02 and 49 as 2002 and
// 2049, so the century turns somewhere after 49. Month 13 does not exist, so 9913 comes back
// unexplained, as does a date of only two characters.
INSTANTIATE_TEST_SUITE_P(Fields, Codes,
                         ::testing::Values(CodeCase{"00", "00 (complete)", "9908", "9908 (1999-08)"},
                                           CodeCase{"99", "99 (99 % of the cell holds data)", "0212", "0212 (2002-12)"},
                                           CodeCase{"05", "05 (5 % of the cell holds data)", "4901", "4901 (2049-01)"},
                                           // Not the codes the standard defines: shown as written.
                                           CodeCase{"X1", "X1", "9913", "9913"}, CodeCase{"", "", "99", "99"}));

// Columns is the greatest width of a line, and indent the number of spaces put before each
// continued piece.
struct WrapCase {
    const char* name;
    const char* text;
    std::size_t columns;
    std::size_t indent;
    const char* wrapped;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class Wrapping : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrapping, BreaksNoLineWiderThanTheColumns) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(view::wrappedText(c.text, c.columns, c.indent), c.wrapped);
}

// The room for a value is the columns less the indent: 10 - 6 = 4 cuts the ten digits into 0123,
// 4567 and 89, and 8 - 6 = 2 cuts them into pairs. A break at a space drops that space.
INSTANTIATE_TEST_SUITE_P(
    Lines, Wrapping,
    ::testing::Values(
        WrapCase{"FitsAsItIs", "  a   one two\n  bb  three\n", 13, 6, "  a   one two\n  bb  three\n"},
        WrapCase{"AtTheLastSpaceThatFits", "  a   one two three\n", 15, 6, "  a   one two\n      three\n"},
        WrapCase{"OnAsManyLinesAsItTakes", "  a   one two three four\n", 11, 6,
                 "  a   one\n      two\n      three\n      four\n"},
        WrapCase{"AWordLongerThanTheRoomIsCut", "  a   0123456789\n", 10, 6, "  a   0123\n      4567\n      89\n"},
        WrapCase{"NotInTheIndentBeforeTheValue", "  a   0123456789\n", 8, 6,
                 "  a   01\n      23\n      45\n      67\n      89\n"},
        WrapCase{"AMessageWithoutIndent", "File could not be opened\n/data/cells/n45.dt1", 12, 0,
                 "File could\nnot be\nopened\n/data/cells/\nn45.dt1\n"},
        // "é" is two bytes: the cut comes before it, not inside it.
        WrapCase{"NeverInsideACharacter", "abcd\u00e9fgh", 5, 0, "abcd\n\u00e9fgh\n"},
        WrapCase{"EmptyLinesKept", "a\n\nb\n", 4, 0, "a\n\nb\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Wrapping, KeepsEverySummaryValueInItsColumn) {
    dted::CellSummary summary;
    summary.producer = "A PRODUCER WHOSE NAME IS LONGER THAN THE PANE";
    const auto lines = view::summaryLines(summary);
    const std::size_t column = view::valueColumn(lines);
    // Leaves 20 columns for values, fewer than the producer's name needs.
    const std::size_t width = column + 20;
    std::istringstream wrapped(view::wrappedText(view::alignedText(lines), width, column));
    std::size_t continued = 0;
    for (std::string line; std::getline(wrapped, line);) {
        EXPECT_LE(line.size(), width) << line;
        // A line that ends before the value column holds no value to check.
        if (line.size() <= column) continue;
        // Labels start at position 2, so a space there marks a continued line. Its first other
        // character must then stand exactly in the value column, while on a labelled line the
        // search stops at the label.
        EXPECT_EQ(line.find_first_not_of(' ', 2) == column, line[2] == ' ') << "in its column: " << line;
        if (line[2] == ' ') ++continued;
    }
    // The name of 45 characters breaks into pieces of 16, 19 and 8, so two continued lines come
    // from it alone.
    EXPECT_GE(continued, 2u) << "the producer's value goes on over two lines";
}

}  // namespace
