// Byte order, elevation words and the data-record classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "dted/byte_order.h"
#include "dted/data_record.h"

namespace {

// The written bytes are kept apart from the read ones because two byte patterns can decode to one
// value. For instance 0x80 0x00, a negative zero, decodes to 0 and is written as 0x00 0x00.
struct WordCase {
    unsigned char high, low;
    short decoded;
    unsigned char writtenHigh, writtenLow;  // what encoding the value gives
};

// The casts to int make the bytes print as numbers; an unsigned char would print as a character.
void PrintTo(const WordCase& c, std::ostream* os) { *os << std::hex << int(c.high) << ' ' << int(c.low); }

class ElevationWord : public ::testing::TestWithParam<WordCase> {};

// The top bit is the sign and the other fifteen bits the size, so 0xBE 0x80 is -0x3E80, or -16000.
TEST_P(ElevationWord, DecodesAndEncodesSignedMagnitude) {
    const WordCase c = GetParam();
    EXPECT_EQ(dted::decodeElevation(c.high, c.low), c.decoded);
    unsigned char bytes[2];
    dted::encodeElevation(c.decoded, bytes);
    EXPECT_EQ(bytes[0], c.writtenHigh);
    EXPECT_EQ(bytes[1], c.writtenLow);
}

// The last two words would be -32763 and -16640 as signed magnitude, but are read as two's
// complement instead. The cases at -16000 and at 0xFF 0xFF, which stays -32767 and does not become
// -1, bound that exception on both sides.
INSTANTIATE_TEST_SUITE_P(
    Words, ElevationWord,
    ::testing::Values(WordCase{0x00, 0x64, 100, 0x00, 0x64}, WordCase{0x7F, 0xFF, 32767, 0x7F, 0xFF},
                      WordCase{0x80, 0x01, -1, 0x80, 0x01}, WordCase{0x80, 0x00, 0, 0x00, 0x00},
                      WordCase{0xFF, 0xFF, -32767, 0xFF, 0xFF}, WordCase{0x3E, 0x80, 16000, 0x3E, 0x80},
                      WordCase{0xBE, 0x80, -16000, 0xBE, 0x80},
                      // two's complement written by mistake: read as such,
                      // written back as signed magnitude
                      WordCase{0xFF, 0xFB, -5, 0x80, 0x05}, WordCase{0xC1, 0x00, -16128, 0xBF, 0x00}));

// Fifteen bits hold at most 32767, so the size 32768 has no room and the value is written as
// -32767.
TEST(ElevationWord, MinusThirtyTwoThousandSevenHundredSixtyEightHasNoFormAndIsWrittenAsItsNeighbour) {
    unsigned char bytes[2];
    dted::encodeElevation(-32768, bytes);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFF);
}

TEST(BigEndian, CountsAndChecksumsHighByteFirst) {
    const unsigned char block[] = {0x00, 0x0E, 0x10};
    EXPECT_EQ(dted::readBigEndian24(block), 3600u);
    const unsigned char lon[] = {0x01, 0x2C};
    EXPECT_EQ(dted::readBigEndian16(lon), 300u);
    // The top bit is set to show that the high byte is shifted without being taken as a sign.
    const unsigned char sum[] = {0x80, 0x00, 0x00, 0x01};
    EXPECT_EQ(dted::readBigEndian32(sum), 0x80000001u);

    unsigned char out[4];
    // 65536 is the smallest value that needs the third byte. Only three bytes are compared because
    // the fourth is not written yet.
    dted::writeBigEndian24(65536, out);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 3), (std::vector<unsigned char>{0x01, 0x00, 0x00}));
    dted::writeBigEndian32(0x01020304, out);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 4), (std::vector<unsigned char>{1, 2, 3, 4}));
}

// A Level 1 record laid out by hand at its place in a full data area.
std::vector<unsigned char> level1AreaWithRecord(int r, unsigned char fill) {
    // The area holds the maximum number of lines, so even record 1200 lies at its real offset, and
    // the fill byte surrounds it with data that a wrong offset would pick up.
    std::vector<unsigned char> area(dted::kLevel1MaxLines * dted::kLevel1RecordLength, fill);
    unsigned char* record = area.data() + static_cast<std::size_t>(r) * dted::kLevel1RecordLength;
    // Sentinel 0xAA, block count 0x000E10 = 3600, longitude count 0x012C = 300 and latitude count
    // 7, each different so that swapped fields would show.
    const unsigned char head[] = {0xAA, 0x00, 0x0E, 0x10, 0x01, 0x2C, 0x00, 0x07};
    std::copy(std::begin(head), std::end(head), record);
    // Posts run from -600 to 600, which covers both signs and zero.
    for (int k = 0; k < dted::kLevel1Points; ++k)
        dted::encodeElevation(static_cast<short>(k - 600), record + 8 + 2 * k);
    // This is not the true sum of the record. It tests only that the stored number is decoded as
    // it stands, which as a signed int is -2147483647.
    const unsigned char sum[] = {0x80, 0x00, 0x00, 0x01};
    std::copy(std::begin(sum), std::end(sum), record + dted::kLevel1RecordLength - 4);
    return area;
}

TEST(Level1Record, CopiesInTheLastRecordAndDecodesItsFields) {
    auto area = level1AreaWithRecord(1200, 0x55);
    // Static storage keeps the large record object off the stack.
    static level1DataRecordDescription record;
    record.set_dataRecord(1200, area.data());
    EXPECT_EQ(record.get_nBlockCount(), 0) << "copying in leaves the decoded form alone";
    // Only this call fills the decoded fields from the raw bytes; the getters below depend on it.
    record.decode_data();
    EXPECT_EQ(record.get_cRecSent(), 0xAA);
    EXPECT_EQ(record.get_nBlockCount(), 3600);
    EXPECT_EQ(record.get_hLonCount(), 300);
    EXPECT_EQ(record.get_hLatCount(), 7);
    EXPECT_EQ(record.get_hElevation(0), -600);
    EXPECT_EQ(record.get_hElevation(1200), 600);
    EXPECT_EQ(record.get_nCheckSum(), -2147483647);
    // The index counts from the first elevation byte, not from the sentinel at the start of the
    // record.
    EXPECT_EQ(record.get_char(0), 0x82) << "-600 in signed magnitude is 0x82 0x58";
    EXPECT_EQ(record.get_char(1), 0x58);

    // Encoding the decoded form gives back every raw byte.
    const std::vector<unsigned char> raw(record.get_chars(), record.get_chars() + 2 * dted::kLevel1Points);
    record.encode_data();
    EXPECT_EQ(std::vector<unsigned char>(record.get_chars(), record.get_chars() + 2 * dted::kLevel1Points), raw);
}

// At this level set_dataRecord copies the other way, from the object into the area.
TEST(Level2Record, CopiesOutAsTheLastRecordTouchingNothingElse) {
    static level2DataRecordDescription record;
    record.set_cRecSent(0xAA);
    // 65536 needs all three bytes of the block count, as the expected 0x01 0x00 0x00 below shows.
    record.set_nBlockCount(65536);
    record.set_hLonCount(3600);
    record.set_hLatCount(0);
    for (int p = 0; p < dted::kLevel2Points; ++p) record.set_short(p, static_cast<short>(p % 7 - 3));
    // Encoding comes before the checksum because the sum is over the encoded bytes; the other
    // order would leave it describing the old ones.
    record.encode_data();
    record.update_checkSum();

    const std::size_t areaLength = dted::kLevel2MaxLines * dted::kLevel2RecordLength;
    ASSERT_EQ(areaLength, 25977614u);
    std::vector<unsigned char> area(areaLength, 0x55);
    record.set_dataRecord(3600, area.data());

    const std::size_t start = 3600 * dted::kLevel2RecordLength;
    // A record written at too low an offset would disturb the 0x55 fill.
    EXPECT_TRUE(std::all_of(area.begin(), area.begin() + start, [](unsigned char b) { return b == 0x55; }));
    const unsigned char* out = area.data() + start;
    EXPECT_EQ(std::vector<unsigned char>(out, out + 8),
              (std::vector<unsigned char>{0xAA, 0x01, 0x00, 0x00, 0x0E, 0x10, 0x00, 0x00}));
    EXPECT_EQ(dted::decodeElevation(out[8], out[9]), -3);
    const std::size_t checked = dted::kLevel2RecordLength - 4;
    EXPECT_EQ(dted::readBigEndian32(out + checked), dted::sumOfBytes(out, checked));
    // The getter returns a signed int, so the cast makes this a comparison of unsigned values.
    EXPECT_EQ(static_cast<std::uint32_t>(record.get_nCheckSum()), dted::sumOfBytes(out, checked));
}

// The object keeps raw bytes and decoded values side by side. Setters change one form, and
// encode_data or decode_data then overwrites the other.
TEST(Level2Record, ByteAndValueSettersStayIndependentUntilCoded) {
    static level2DataRecordDescription record;
    std::vector<short> values(dted::kLevel2Points, 42);
    record.set_shorts(values.data());
    record.set_char(0, 0x12);
    EXPECT_EQ(record.get_char(0), 0x12);
    EXPECT_EQ(record.get_hElevation(0), 42);
    // Encoding replaces the 0x12 set by hand with the high byte of 42, which is 0x00.
    record.encode_data();
    EXPECT_EQ(record.get_char(0), 0x00);
    EXPECT_EQ(record.get_char(1), 42);
    std::vector<unsigned char> bytes(2 * dted::kLevel2Points, 0x80);
    record.set_chars(bytes.data());
    record.decode_data();
    // Reading the last post shows that decoding reaches the end of the line.
    EXPECT_EQ(record.get_hElevation(dted::kLevel2Points - 1), -128) << "0x80 0x80 is -128";
}

}  // namespace
