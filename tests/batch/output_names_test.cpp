// The one rule for names read from inputs and written under OUTDIR: what
// stays inside, on every system alike.
#include "batch/output_names.h"

#include <gtest/gtest.h>

#include "batch/path_style.h"

namespace {

// inside tells whether the path is accepted as one that stays below OUTDIR.
struct NameCase {
    const char* relative;
    bool inside;
};

// The quotes keep the empty path visible in a failure message.
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.relative << '"'; }

class OutputNames : public ::testing::TestWithParam<NameCase> {};

// whyNotInside gives the reason for a refusal, and an empty string when there is none; the reason
// is printed if the case fails.
TEST_P(OutputNames, StayInsideOnlyWithPlainParts) {
    const std::string why = batch::whyNotInside(GetParam().relative);
    EXPECT_EQ(why.empty(), GetParam().inside) << why;
}

// Each part between slashes is judged alone. Empty parts and parts of dots only are refused, while
// .hidden and a.b pass. Device names are refused in any letter case and with any extension, as in
// nul.dt1, but only when whole: console and com10 pass.
INSTANTIATE_TEST_SUITE_P(Table, OutputNames,
                         ::testing::Values(NameCase{"n45.dt1", true}, NameCase{"e010/n45.dt1", true},
                                           NameCase{"tiles/e010/n45.dt1", true}, NameCase{"a.b/.hidden/n45.dt1", true},
                                           NameCase{"console/n45.dt1", true}, NameCase{"com10/n45.dt1", true},
                                           NameCase{"", false}, NameCase{".", false}, NameCase{"..", false},
                                           NameCase{"...", false}, NameCase{"../e010/n45.dt1", false},
                                           NameCase{"tiles/../../n45.dt1", false}, NameCase{"tiles/./n45.dt1", false},
                                           NameCase{"/etc/n45.dt1", false}, NameCase{"e010//n45.dt1", false},
                                           NameCase{"C:/n45.dt1", false}, NameCase{"c:n45.dt1", false},
                                           NameCase{"CON/n45.dt1", false}, NameCase{"nul.dt1", false},
                                           NameCase{"tiles/Aux.tar/n45.dt1", false}, NameCase{"com1/n45.dt1", false},
                                           NameCase{"LPT9.txt/n45.dt1", false}));

// Where a backslash separates folders, the first text climbs out and the second is two parts, so
// both are refused; elsewhere the backslash is an ordinary character and both pass.
TEST(OutputNames, BackslashSeparatesWhereTheSystemSaysSo) {
    EXPECT_EQ(batch::whyNotInside("..\\n45.dt1").empty(), !batch::kBackslashSeparatesFolders);
    EXPECT_EQ(batch::whyNotAName("a\\b").empty(), !batch::kBackslashSeparatesFolders);
}

}  // namespace
