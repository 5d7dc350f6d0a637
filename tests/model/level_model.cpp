/*
 * Converts a DTED cell held in memory from one level to another, and tells whether a record is
 * damaged. convertedCell copies the header, rewrites its intervals, counts and level, then builds
 * the output line by line. Going down it picks every f-th post; going up it interpolates along the
 * lines and then across them. Damage in an input record is passed on as a wrong checksum in the
 * lines made from it. Nothing is kept between calls.
 */
#include "level_model.h"

#include "dted/byte_order.h"
#include "dted/digit_field.h"
#include "dted/header_store.h"

namespace model {

namespace {

namespace field = dted::field;

// Posts along a line, indexed by level. Less one they are 120, 1200 and 3600 steps, which divide
// evenly.
constexpr int kPoints[] = {121, 1201, 3601};
constexpr int kVoid = dted::kVoidElevation;

// The parsed result is used unchecked, so the field must hold four valid digits.
int fourDigits(const Bytes& cell, std::size_t offset) {
    return *dted::parseFourDigits(reinterpret_cast<const char*>(cell.data()) + offset);
}

// A view that holds a reference, so the input bytes must outlive it. Indices are not checked
// against the counts.
struct Cell {
    const Bytes& bytes;
    int lines;
    int points;

    const unsigned char* record(int d) const {
        return bytes.data() + dted::kHeaderLength + static_cast<std::size_t>(d) * dted::recordLength(points);
    }
    int post(int d, int k) const {
        const unsigned char* word = record(d) + dted::kElevationOffset + 2 * k;
        return dted::decodeElevation(word[0], word[1]);
    }
};

// i/f of the way from a to b; beside a void the nearer neighbour, void at
// the midpoint and between two voids.
int between(int a, int b, int i, int f) {
    if (i == 0) return a;
    // Multiplying before dividing keeps the fraction, and the division truncates toward zero: a
    // third of the way from 10 to 20 is 10 + 10 / 3 = 13.
    if (a != kVoid && b != kVoid) return a + (b - a) * i / f;
    // Doubling i avoids halves. With f = 3 there is no midpoint; with f = 10, i = 5 is one and
    // stays void.
    if (2 * i < f) return a;
    if (2 * i > f) return b;
    return kVoid;
}

int alongLine(const Cell& in, int d, int p, int f) {
    const int k = p / f;
    // An exact hit returns before k + 1 is read, because the last post has no successor.
    return p % f == 0 ? in.post(d, k) : between(in.post(d, k), in.post(d, k + 1), p % f, f);
}

int upPost(const Cell& in, int r, int p, int f) {
    const int d = r / f;
    // Each line is truncated to whole values before the step across, so swapping the two
    // directions could change results.
    return r % f == 0 ? alongLine(in, d, p, f) : between(alongLine(in, d, p, f), alongLine(in, d + 1, p, f), r % f, f);
}

}  // namespace

bool recordDamaged(const Bytes& cell, int d) {
    const int points = fourDigits(cell, field::cUHLLATCOUNT.offset);
    const Cell in{cell, 0, points};
    const unsigned char* record = in.record(d);
    // The checksum covers all bytes of the record before itself. Both the block count and the
    // longitude count must equal the line's index, and the latitude count must be 0.
    const std::size_t checked = dted::recordLength(points) - dted::kCheckSumLength;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < checked; ++i) sum += record[i];
    const auto index = static_cast<unsigned>(d);
    return record[0] != 0xAA || dted::readBigEndian24(record + dted::kBlockCountOffset) != index ||
           dted::readBigEndian16(record + dted::kLonCountOffset) != index ||
           dted::readBigEndian16(record + dted::kLatCountOffset) != 0 || dted::readBigEndian32(record + checked) != sum;
}

Bytes convertedCell(const Bytes& input, int from, int to) {
    const Cell in{input, fourDigits(input, field::cUHLLONCOUNT.offset), fourDigits(input, field::cUHLLATCOUNT.offset)};
    const bool up = to > from;
    // From level 0 to 2 this is 3600 / 120 = 30. Equal levels give 1, and the posts are then
    // copied.
    const int f = (kPoints[up ? to : from] - 1) / (kPoints[up ? from : to] - 1);
    // Lines follow the input's own count, which may be lower than its points: 601 lines going down
    // by 10 become 61.
    const int lines = up ? f * (in.lines - 1) + 1 : (in.lines - 1) / f + 1;
    const int points = kPoints[to];

    Bytes out(input.begin(), input.begin() + dted::kHeaderLength);
    char* header = reinterpret_cast<char*>(out.data());
    for (std::size_t offset : {field::cUHLLONINTERVAL.offset, field::cUHLLATINTERVAL.offset,
                               field::cDSILATINTERVAL.offset, field::cDSILONINTERVAL.offset}) {
        // Finer posts mean smaller intervals: 300 going up by 10 becomes 30.
        const int interval = fourDigits(input, offset);
        dted::writeFourDigits(up ? interval / f : interval * f, header + offset);
    }
    dted::writeFourDigits(lines, header + field::cUHLLONCOUNT.offset);
    dted::writeFourDigits(lines, header + field::cDSILONCOUNT.offset);
    dted::writeFourDigits(points, header + field::cUHLLATCOUNT.offset);
    dted::writeFourDigits(points, header + field::cDSILATCOUNT.offset);
    // The level is the fifth character of its field, after the four letters "DTED".
    header[field::cDSIDTEDLEVEL.offset + 4] = static_cast<char>('0' + to);

    Bytes record(dted::recordLength(points));
    for (int r = 0; r < lines; ++r) {
        const int west = up ? r / f : r * f;
        // A line between two input lines depends on both. The r % f test also keeps west + 1 from
        // passing the last line.
        const bool damaged = recordDamaged(input, west) || (up && r % f != 0 && recordDamaged(input, west + 1));
        record[0] = 0xAA;
        dted::writeBigEndian24(static_cast<std::uint32_t>(r), &record[dted::kBlockCountOffset]);
        dted::writeBigEndian16(static_cast<std::uint32_t>(r), &record[dted::kLonCountOffset]);
        dted::writeBigEndian16(0, &record[dted::kLatCountOffset]);
        for (int p = 0; p < points; ++p) {
            const int value = up ? upPost(in, r, p, f) : in.post(west, p * f);
            dted::encodeElevation(static_cast<short>(value), &record[dted::kElevationOffset + 2 * p]);
        }
        const std::size_t checked = record.size() - dted::kCheckSumLength;
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < checked; ++i) sum += record[i];
        // One too many makes recordDamaged report this line as well.
        dted::writeBigEndian32(damaged ? sum + 1 : sum, &record[checked]);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

}  // namespace model
