/*
 * Tests data records against the rules for their sentinel, counts and checksum, and puts what it
 * finds into words. recordBreaches does the comparing and keeps both the values read and a bit for
 * each broken rule; the describe methods turn those into text. DamageTally builds a cell's report
 * from one record after another, and checkDataRecords runs it over a whole data area. An empty
 * fault text means a sound record, and the tally relies on that.
 */
#include "dted/record_check.h"

#include <cstdio>

#include "dted/byte_order.h"
#include "dted/dted_layout.h"
#include "dted/wide_codec.h"

namespace dted {

namespace {

// Two digits at least, so 0 shows as "0x00".
std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

}  // namespace

// Each field is read and judged even after another has failed, so one result can carry several
// breaches.
RecordBreaches recordBreaches(const unsigned char* record, std::size_t length, int index) {
    RecordBreaches b;
    const auto expected = static_cast<std::uint32_t>(index);
    b.sentinel = record[kRecSentOffset];
    b.blockCount = readBigEndian24(record + kBlockCountOffset);
    b.longitudeCount = readBigEndian16(record + kLonCountOffset);
    b.latitudeCount = readBigEndian16(record + kLatCountOffset);
    // The length must be at least kCheckSumLength, or this unsigned subtraction wraps round. The
    // checksum's own bytes are left out of the sum.
    const std::size_t summed = length - kCheckSumLength;
    b.checksum = readBigEndian32(record + summed);
    b.sum = sumOfBytesWide(record, summed);
    if (b.sentinel != kRecSent) b.fields |= RecordBreaches::kSentinel;
    if (b.blockCount != expected) b.fields |= RecordBreaches::kBlockCount;
    if (b.longitudeCount != expected) b.fields |= RecordBreaches::kLongitudeCount;
    if (b.latitudeCount != 0) b.fields |= RecordBreaches::kLatitudeCount;
    if (b.checksum != b.sum) b.fields |= RecordBreaches::kChecksum;
    return b;
}

// Expects a single bit, not a combination; anything but the first four is described as the
// checksum.
std::string RecordBreaches::describe(unsigned field) const {
    switch (field) {
        case kSentinel: return "sentinel " + hexByte(sentinel);
        case kBlockCount: return "block count " + std::to_string(blockCount);
        case kLongitudeCount: return "longitude count " + std::to_string(longitudeCount);
        case kLatitudeCount: return "latitude count " + std::to_string(latitudeCount);
        default: return "checksum " + std::to_string(checksum) + " where the bytes sum to " + std::to_string(sum);
    }
}

std::string RecordBreaches::describe() const {
    std::string text;
    // Walks the bits from 1 to 16 by doubling. With fields = 17 it names the sentinel and then the
    // checksum, joined by a comma. A new rule's bit must lie within this range to be described.
    for (unsigned field = kSentinel; field <= kChecksum; field <<= 1) {
        if (fields & field) text += (text.empty() ? "" : ", ") + describe(field);
    }
    return text;
}

std::string recordFault(const unsigned char* record, std::size_t length, int index) {
    return recordBreaches(record, length, index).describe();
}

std::string DamageReport::describe() const {
    std::string text = std::to_string(damagedRecords) + (damagedRecords == 1 ? " damaged record" : " damaged records");
    for (std::size_t i = 0; i < first.size(); ++i) {
        text +=
            (i == 0 ? ": " : "; ") + std::string("record ") + std::to_string(first[i].record) + ": " + first[i].what;
    }
    // The dots appear only when some faults went unnamed: 7 damaged records name the first 5 and
    // end in "; ...".
    if (static_cast<std::size_t>(damagedRecords) > first.size()) text += "; ...";
    return text;
}

// The index must be below the line count given to the constructor, as the flag is set without a
// bounds check. Each record should be checked once, since a second check of a damaged one would
// count it again. Faults are named in the order of the calls.
bool DamageTally::check(const unsigned char* record, std::size_t length, int index) {
    std::string fault = recordFault(record, length, index);
    if (fault.empty()) return false;
    report_.damaged[static_cast<std::size_t>(index)] = true;
    ++report_.damagedRecords;
    if (report_.first.size() < DamageReport::kFaultsNamed) report_.first.push_back({index, std::move(fault)});
    return true;
}

// Records lie back to back, so record r starts at r times the record length; the product is taken
// in std::size_t to keep it out of int range.
DamageReport checkDataRecords(const unsigned char* dataArea, int lines, int points) {
    DamageTally tally(lines);
    const std::size_t length = recordLength(static_cast<std::size_t>(points));
    for (int r = 0; r < lines; ++r) tally.check(dataArea + static_cast<std::size_t>(r) * length, length, r);
    return tally.report();
}

}  // namespace dted
