// The header fields that are codes, explained beside the code itself.
#include "view/summary_lines.h"

#include <gtest/gtest.h>

namespace {

std::string valueOf(const dted::CellSummary& summary, const std::string& label) {
    for (const auto& line : view::summaryLines(summary)) {
        if (line.label == label) return line.value;
    }
    return "(no line " + label + ")";
}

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
    summary.maintenanceDate = "0000";
    summary.mergeDate = c.date;
    summary.compilationDate = c.date;
    EXPECT_EQ(valueOf(summary, "partial cell"), c.partialText);
    EXPECT_EQ(valueOf(summary, "dates"),
              std::string("maintenance 0000 (none), merge ") + c.dateText + ", compilation " + c.dateText);
}

INSTANTIATE_TEST_SUITE_P(Fields, Codes,
                         ::testing::Values(CodeCase{"00", "00 (complete)", "9908", "9908 (1999-08)"},
                                           CodeCase{"99", "99 (99 % of the cell holds data)", "0212", "0212 (2002-12)"},
                                           CodeCase{"05", "05 (5 % of the cell holds data)", "4901", "4901 (2049-01)"},
                                           // Not the codes the standard defines: shown as written.
                                           CodeCase{"X1", "X1", "9913", "9913"}, CodeCase{"", "", "99", "99"}));

}  // namespace
