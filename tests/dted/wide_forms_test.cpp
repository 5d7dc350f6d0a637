// The AVX2 and AVX-512 forms of the record codec and the interpolation
// against the plain forms, which the rule and model tests pin down: every word decoded alike,
// and the same bytes, sums and posts for the values where a lane could go
// wrong (signs, the void, the largest steps), for lengths that end part way
// through a vector.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dted/byte_order.h"
#include "dted/cell_summary.h"
#include "dted/interpolation.h"
#include "dted/wide_codec.h"
#include "dted/wide_interpolation.h"

namespace {

constexpr short kVoid = dted::kVoidElevation;
const std::vector<short> kEdgeValues = {-32768, kVoid, -32766, -16001, -16000, -431, -2,    -1,   0,
                                        1,      2,     3,      29,     30,     8848, 32766, 32767};

void skipWithoutAvx2() {
    if (!dted::wideCodecAvailable()) GTEST_SKIP() << "no AVX2 here: the plain forms are the only ones";
}

// Each wide form this processor runs, the widest last.
std::vector<dted::WideForm> wideFormsHere() {
    std::vector<dted::WideForm> forms;
    for (const auto form : {dted::WideForm::Avx2, dted::WideForm::Avx512}) {
        if (form <= dted::widestForm()) forms.push_back(form);
    }
    return forms;
}

const char* nameOf(dted::WideForm form) { return form == dted::WideForm::Avx512 ? "AVX-512" : "AVX2"; }

std::vector<unsigned char> everyWord() {
    std::vector<unsigned char> words;
    for (unsigned w = 0; w <= 0xFFFF; ++w) {
        words.push_back(static_cast<unsigned char>(w >> 8));
        words.push_back(static_cast<unsigned char>(w));
    }
    return words;
}

TEST(WidePaths, EncodingAndChecksumsMatchThePlainFormsForEveryValue) {
    skipWithoutAvx2();
    std::vector<short> values;
    for (int v = -32768; v <= 32767; ++v) values.push_back(static_cast<short>(v));
    for (const std::size_t n : {values.size(), values.size() - 3, std::size_t{47}, std::size_t{15}, std::size_t{1}}) {
        std::vector<unsigned char> plain(2 * n);
        const std::uint32_t plainSum = dted::encodeElevations(values.data(), n, plain.data());
        for (const dted::WideForm form : wideFormsHere()) {
            std::vector<unsigned char> wide(2 * n);
            EXPECT_EQ(dted::encodeElevationsAs(form, values.data(), n, wide.data()), plainSum)
                << nameOf(form) << ", " << n;
            EXPECT_EQ(wide, plain) << nameOf(form) << ", " << n;
        }
        EXPECT_EQ(dted::sumOfBytesWide(plain.data(), 2 * n - 1), dted::sumOfBytes(plain.data(), 2 * n - 1)) << n;
    }
}

TEST(WidePaths, DecodingMatchesThePlainFormForEveryWord) {
    skipWithoutAvx2();
    const std::vector<unsigned char> words = everyWord();
    for (const int n : {0x10000, 0x10000 - 5, 15}) {
        std::vector<short> plain(static_cast<std::size_t>(n)), wide(static_cast<std::size_t>(n));
        dted::decodeElevations(words.data(), n, plain.data());
        dted::decodeElevationsWide(words.data(), n, wide.data());
        EXPECT_EQ(wide, plain) << n;
    }
}

// Every word, in lines of a Level 2 record's length and one short line.
TEST(WidePaths, HeightsAddUpFromTheWordsAsFromTheDecodedPosts) {
    skipWithoutAvx2();
    const std::vector<unsigned char> words = everyWord();
    dted::HeightTally fromWords, fromPosts;
    std::vector<short> posts(3601);
    for (std::size_t start = 0; start < words.size(); start += 2 * 3601) {
        const int n = static_cast<int>(std::min<std::size_t>(3601, (words.size() - start) / 2));
        fromWords.addWords(words.data() + start, n);
        dted::decodeElevations(words.data() + start, n, posts.data());
        fromPosts.addLine(posts.data(), n);
    }
    const dted::ElevationStatistics wide = fromWords.statistics(), plain = fromPosts.statistics();
    EXPECT_EQ(wide.posts, plain.posts);
    EXPECT_EQ(wide.voidPosts, plain.voidPosts);
    EXPECT_EQ(wide.minimum, plain.minimum);
    EXPECT_EQ(wide.maximum, plain.maximum);
    EXPECT_EQ(wide.mean, plain.mean);
}

// Every ordered pair of edge values, side by side, so each meets each
// other on the A and the B side; the count is no multiple of a vector.
template <int F>
void expectRowsMatchThePlainRule() {
    std::vector<short> a, b;
    for (short x : kEdgeValues) {
        for (short y : kEdgeValues) {
            a.push_back(x);
            b.push_back(y);
        }
    }
    const std::size_t n = a.size();
    std::vector<std::vector<short>> rows(F - 1, std::vector<short>(n));
    std::vector<short*> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    for (const dted::WideForm form : wideFormsHere()) {
        dted::interpolateRowsAs<F>(form, a.data(), b.data(), pointers.data(), n);
        for (int i = 1; i < F; ++i) {
            std::vector<short> plain(n);
            dted::interpolateRow<F>(a.data(), b.data(), i, plain.data(), static_cast<int>(n));
            EXPECT_EQ(rows[i - 1], plain) << nameOf(form) << ", factor " << F << ", step " << i;
        }
    }
}

TEST(WidePaths, InterpolatedRowsMatchThePlainRuleForEveryFactor) {
    skipWithoutAvx2();
    expectRowsMatchThePlainRule<3>();
    expectRowsMatchThePlainRule<10>();
    expectRowsMatchThePlainRule<30>();
}

}  // namespace
