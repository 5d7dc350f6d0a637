// Arbitrary bytes as a Level 1 cell converted to Level 2: the reader, the
// conversion and the writer. A converted cell is compared, byte for byte,
// with one worked out plainly from the rule.
#include <cstdint>
#include <optional>

#include "byte_order.h"
#include "checked_run.h"
#include "digit_field.h"
#include "dtedFunctions.h"
#include "messages.h"

namespace {

using namespace fuzzing;
namespace field = dted::field;

constexpr std::size_t kIntervalOffsets[] = {field::cUHLLONINTERVAL.offset, field::cUHLLATINTERVAL.offset,
                                            field::cDSILATINTERVAL.offset, field::cDSILONINTERVAL.offset};
constexpr std::size_t kLevelCharacter = field::cDSIDTEDLEVEL.offset + 4;

std::optional<int> fourDigits(const Bytes& cell, std::size_t offset) {
    return dted::parseFourDigits(reinterpret_cast<const char*>(cell.data()) + offset);
}

// The lines of a readable cell that converts, or nothing.
std::optional<int> level1Lines(const Bytes& cell) {
    const auto lines = fourDigits(cell, field::cUHLLONCOUNT.offset);
    const auto points = fourDigits(cell, field::cUHLLATCOUNT.offset);
    if (*points != dted::kLevel1Points || *lines < 2 || *lines > dted::kLevel1MaxLines) return std::nullopt;
    for (std::size_t offset : kIntervalOffsets) {
        const auto interval = fourDigits(cell, offset);
        if (!interval || *interval % 3 != 0) return std::nullopt;
    }
    return lines;
}

const unsigned char* level1Record(const Bytes& cell, int d) {
    return cell.data() + dted::kHeaderLength + static_cast<std::size_t>(d) * dted::kLevel1RecordLength;
}

int level1Post(const Bytes& cell, int d, int k) {
    const unsigned char* word = level1Record(cell, d) + dted::kElevationOffset + 2 * k;
    return dted::decodeElevation(word[0], word[1]);
}

// A + thirds × (B − A) / 3, the division truncating toward zero; void next
// to a void.
int between(int a, int b, int thirds) {
    if (a == dted::kVoidElevation || b == dted::kVoidElevation) return dted::kVoidElevation;
    return a + thirds * (b - a) / 3;
}

int alongLine(const Bytes& cell, int d, int p) {
    const int k = p / 3;
    if (p % 3 == 0) return level1Post(cell, d, k);
    return between(level1Post(cell, d, k), level1Post(cell, d, k + 1), p % 3);
}

int level2Post(const Bytes& cell, int r, int p) {
    const int d = r / 3;
    if (r % 3 == 0) return alongLine(cell, d, p);
    return between(alongLine(cell, d, p), alongLine(cell, d + 1, p), r % 3);
}

Bytes expectedLevel2Cell(const Bytes& input, int lines) {
    const int level2Lines = 3 * (lines - 1) + 1;
    Bytes cell(input.begin(), input.begin() + dted::kHeaderLength);
    char* header = reinterpret_cast<char*>(cell.data());
    for (std::size_t offset : kIntervalOffsets) dted::writeFourDigits(*fourDigits(input, offset) / 3, header + offset);
    dted::writeFourDigits(level2Lines, header + field::cUHLLONCOUNT.offset);
    dted::writeFourDigits(level2Lines, header + field::cDSILONCOUNT.offset);
    dted::writeFourDigits(dted::kLevel2Points, header + field::cUHLLATCOUNT.offset);
    dted::writeFourDigits(dted::kLevel2Points, header + field::cDSILATCOUNT.offset);
    header[kLevelCharacter] = '2';

    unsigned char record[dted::kLevel2RecordLength];
    for (int r = 0; r < level2Lines; ++r) {
        const unsigned char* source = level1Record(input, r / 3);
        record[dted::kRecSentOffset] = source[dted::kRecSentOffset];
        dted::writeBigEndian24(static_cast<std::uint32_t>(r), record + dted::kBlockCountOffset);
        dted::writeBigEndian16(static_cast<std::uint32_t>(r), record + dted::kLonCountOffset);
        record[dted::kLatCountOffset] = source[dted::kLatCountOffset];
        record[dted::kLatCountOffset + 1] = source[dted::kLatCountOffset + 1];
        for (int p = 0; p < dted::kLevel2Points; ++p) {
            dted::encodeElevation(static_cast<short>(level2Post(input, r, p)), record + dted::kElevationOffset + 2 * p);
        }
        const std::size_t checked = dted::kLevel2RecordLength - dted::kCheckSumLength;
        dted::writeBigEndian32(dted::sumOfBytes(record, checked), record + checked);
        cell.insert(cell.end(), record, record + sizeof record);
    }
    return cell;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes input(data, data + size);
    const CheckedRun run = runConvert(input, "in.dt1", "out.dt2");
    const dted::Result& result = run.outcome.result;

    const ExpectedRead read = expectedRead(input);
    if (read.failure) {
        require(result.message == read.failure, "an unreadable cell gets the reader's message");
        return 0;
    }
    const auto lines = level1Lines(input);
    if (!lines) {
        require(result.message == dted::text::kNotLevel1, "a cell that is not Level 1 is refused as such");
        return 0;
    }
    require(run.outcome.status == dted::ConvertStatus::Written, "a Level 1 cell is converted");
    require(run.output == expectedLevel2Cell(input, *lines),
            "the Level 2 cell is the Level 1 cell interpolated, with its header patched and records renumbered");
    return 0;
}
