// The row reader gives GDAL exactly the bytes a plain read gives, however a
// request's rows lie: end to end, a little apart, far apart, out of order,
// more than one call can take, past the end of the file.
#include "make/row_reader.h"

#include <cpl_vsi.h>
#include <gtest/gtest.h>

#include <vector>

#include "test_files.h"

namespace {

using testing_support::Bytes;
using testing_support::TempDir;
using testing_support::writeFile;

// Byte i of the file is a pattern no two nearby offsets share.
Bytes patternFile(std::size_t length) {
    Bytes bytes(length);
    // Multiplying by 7 alone would repeat every 256 bytes. The i / 251 term shifts the pattern, so
    // byte 0 is 0 while byte 256 is (1792 + 1) & 0xFF = 1, and a read from a wrong offset shows.
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// The two lists run in parallel, one entry for each range, and are passed as they stand to
// VSIFReadMultiRangeL.
struct Ranges {
    const char* name;
    std::vector<vsi_l_offset> offsets;
    std::vector<std::size_t> sizes;
};

// `count` rows of `size` bytes every `step` bytes from `first`.
Ranges rows(const char* name, int count, vsi_l_offset first, std::size_t size, vsi_l_offset step) {
    Ranges r{name, {}, {}};
    for (int i = 0; i < count; ++i) {
        // The index is widened before multiplying, so the offset is worked out in the file offset
        // type.
        r.offsets.push_back(first + static_cast<vsi_l_offset>(i) * step);
        r.sizes.push_back(size);
    }
    return r;
}

// Long enough for every range below. The farthest spread, five rows 70 KiB apart, ends at byte
// 286820.
constexpr std::size_t kFileLength = 4 * 1024 * 1024;

TEST(RowReader, RangesReadAsTheFileHoldsThem) {
    TempDir dir;
    const Bytes file = patternFile(kFileLength);
    writeFile(dir / "rows.bin", file);
    // The gap is step minus size: 0 bytes end to end, 300 a little apart, 71580 farther apart, and
    // 10 between the 900 short rows. In the overlapping case bytes 4100 to 4149 are asked for
    // twice and must reach both buffers.
    const std::vector<Ranges> cases = {
        rows("end to end", 40, 100, 1000, 1000),
        rows("a little apart", 40, 3, 1000, 1300),
        rows("farther apart than one call reads past", 5, 0, 100, 70 * 1024),
        rows("more rows apart than one call takes", 900, 17, 50, 60),
        {"out of order and overlapping", {5000, 10, 4000, 4100}, {300, 20, 200, 50}},
        {"empty ones among them", {200, 300, 300, 900}, {100, 0, 600, 0}},
        {"the last byte", {kFileLength - 1}, {1}},
    };
    // One handle serves all the cases, so a request must not depend on where the previous one left
    // off.
    VSILFILE* fp = VSIFOpenL(make::rowReaderPath(dir / "rows.bin").c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    for (const Ranges& r : cases) {
        std::vector<Bytes> got;
        std::vector<void*> into;
        // The filler 0xEE makes bytes that were never written stand out. A zero-sized range gives
        // an empty buffer, whose pointer may be null.
        for (const std::size_t size : r.sizes) got.emplace_back(size, 0xEE);
        for (Bytes& g : got) into.push_back(g.data());
        ASSERT_EQ(VSIFReadMultiRangeL(static_cast<int>(r.sizes.size()), into.data(), r.offsets.data(), r.sizes.data(), fp), 0)
            << r.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const auto from = file.begin() + static_cast<std::ptrdiff_t>(r.offsets[i]);
            EXPECT_EQ(got[i], Bytes(from, from + static_cast<std::ptrdiff_t>(r.sizes[i]))) << r.name << ", range " << i;
        }
    }
    VSIFCloseL(fp);
}

TEST(RowReader, RangesPastTheEndFail) {
    TempDir dir;
    writeFile(dir / "short.bin", patternFile(1000));
    VSILFILE* fp = VSIFOpenL(make::rowReaderPath(dir / "short.bin").c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    Bytes a(100), b(100);
    void* into[] = {a.data(), b.data()};
    // With 1000 bytes in the file, the first range fits but the second runs from 950 to 1050. One
    // range that can't be filled must fail the whole request.
    const vsi_l_offset offsets[] = {800, 950};
    const std::size_t sizes[] = {100, 100};
    EXPECT_NE(VSIFReadMultiRangeL(2, into, offsets, sizes, fp), 0);
    VSIFCloseL(fp);
}

TEST(RowReader, SeeksReadsAndTheEndAsAPlainFile) {
    TempDir dir;
    const Bytes file = patternFile(10000);
    writeFile(dir / "plain.bin", file);
    VSILFILE* fp = VSIFOpenL(make::rowReaderPath(dir / "plain.bin").c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    Bytes got(300);
    ASSERT_EQ(VSIFSeekL(fp, 9800, SEEK_SET), 0);
    EXPECT_EQ(VSIFReadL(got.data(), 1, 150, fp), 150u);
    EXPECT_EQ(VSIFTellL(fp), 9950u);
    // Stopping at 9950, short of the end, does not set the end flag. It is set by the next read,
    // which asks for 150 bytes and finds 50.
    EXPECT_FALSE(VSIFEofL(fp));
    EXPECT_EQ(VSIFReadL(got.data() + 150, 1, 150, fp), 50u);
    EXPECT_TRUE(VSIFEofL(fp));
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 200), Bytes(file.begin() + 9800, file.end()));
    ASSERT_EQ(VSIFSeekL(fp, 0, SEEK_END), 0);
    EXPECT_EQ(VSIFTellL(fp), 10000u);
    VSIFCloseL(fp);

    // A status query must work through the same path form, giving the real size and failing for a
    // missing file. Opening for update is refused, as the reader only reads.
    VSIStatBufL status;
    EXPECT_EQ(VSIStatL(make::rowReaderPath(dir / "plain.bin").c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 10000);
    EXPECT_NE(VSIStatL(make::rowReaderPath(dir / "missing.bin").c_str(), &status), 0);
    EXPECT_EQ(VSIFOpenL(make::rowReaderPath(dir / "plain.bin").c_str(), "r+b"), nullptr);
}

TEST(RowReader, GdalMessagesNameThePathItself) {
    // Both occurrences must be stripped, the one inside quotes with a space in its path and the
    // one at the end of the text.
    EXPECT_EQ(make::withoutRowReader("`" + make::rowReaderPath("/data/a b.tif") + "' not recognized; " +
                                     make::rowReaderPath("x.tif")),
              "`/data/a b.tif' not recognized; x.tif");
}

}  // namespace
