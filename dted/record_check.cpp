#include "record_check.h"

#include <cstdio>

#include "byte_order.h"
#include "dted_layout.h"
#include "wide_codec.h"

namespace dted {

namespace {

std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

}  // namespace

std::string recordFault(const unsigned char* record, std::size_t length, int index) {
    std::string fault;
    const auto add = [&fault](const std::string& what) { fault += (fault.empty() ? "" : ", ") + what; };
    if (record[kRecSentOffset] != kRecSent) add("sentinel " + hexByte(record[kRecSentOffset]));
    const std::uint32_t lonCount = readBigEndian16(record + kLonCountOffset);
    if (lonCount != static_cast<std::uint32_t>(index)) add("longitude count " + std::to_string(lonCount));
    const std::size_t summed = length - kCheckSumLength;
    const std::uint32_t stored = readBigEndian32(record + summed);
    const std::uint32_t sum = sumOfBytesWide(record, summed);
    if (stored != sum) add("checksum " + std::to_string(stored) + " where the bytes sum to " + std::to_string(sum));
    return fault;
}

std::string DamageReport::describe() const {
    std::string text = std::to_string(damagedRecords) + (damagedRecords == 1 ? " damaged record" : " damaged records");
    for (std::size_t i = 0; i < first.size(); ++i) {
        text +=
            (i == 0 ? ": " : "; ") + std::string("record ") + std::to_string(first[i].record) + ": " + first[i].what;
    }
    if (static_cast<std::size_t>(damagedRecords) > first.size()) text += "; ...";
    return text;
}

bool DamageTally::check(const unsigned char* record, std::size_t length, int index) {
    std::string fault = recordFault(record, length, index);
    if (fault.empty()) return false;
    report_.damaged[static_cast<std::size_t>(index)] = true;
    ++report_.damagedRecords;
    if (report_.first.size() < DamageReport::kFaultsNamed) report_.first.push_back({index, std::move(fault)});
    return true;
}

DamageReport checkDataRecords(const unsigned char* dataArea, int lines, int points) {
    DamageTally tally(lines);
    const std::size_t length = recordLength(static_cast<std::size_t>(points));
    for (int r = 0; r < lines; ++r) tally.check(dataArea + static_cast<std::size_t>(r) * length, length, r);
    return tally.report();
}

}  // namespace dted
