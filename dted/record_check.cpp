#include "record_check.h"

#include <cstdio>

#include "byte_order.h"
#include "dted_layout.h"

namespace dted {

namespace {

std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// What is wrong with one record, or "" when nothing is.
std::string recordFault(const unsigned char* record, std::size_t length, int index) {
    std::string fault;
    const auto add = [&fault](const std::string& what) { fault += (fault.empty() ? "" : ", ") + what; };
    if (record[kRecSentOffset] != kRecSent) add("sentinel " + hexByte(record[kRecSentOffset]));
    const std::uint32_t lonCount = readBigEndian16(record + kLonCountOffset);
    if (lonCount != static_cast<std::uint32_t>(index)) add("longitude count " + std::to_string(lonCount));
    const std::size_t summed = length - kCheckSumLength;
    const std::uint32_t stored = readBigEndian32(record + summed);
    const std::uint32_t sum = sumOfBytes(record, summed);
    if (stored != sum) add("checksum " + std::to_string(stored) + " where the bytes sum to " + std::to_string(sum));
    return fault;
}

}  // namespace

std::string DamageReport::describe() const {
    std::string text = std::to_string(damagedRecords) + (damagedRecords == 1 ? " damaged record" : " damaged records");
    for (std::size_t i = 0; i < first.size(); ++i) {
        text +=
            (i == 0 ? ": " : "; ") + std::string("record ") + std::to_string(first[i].record) + ": " + first[i].what;
    }
    if (static_cast<std::size_t>(damagedRecords) > first.size()) text += "; ...";
    return text;
}

DamageReport checkDataRecords(const unsigned char* dataArea, int lines, int points) {
    DamageReport report;
    report.damaged.assign(static_cast<std::size_t>(lines), false);
    const std::size_t length = recordLength(static_cast<std::size_t>(points));
    for (int r = 0; r < lines; ++r) {
        std::string fault = recordFault(dataArea + static_cast<std::size_t>(r) * length, length, r);
        if (fault.empty()) continue;
        report.damaged[static_cast<std::size_t>(r)] = true;
        ++report.damagedRecords;
        if (report.first.size() < DamageReport::kFaultsNamed) report.first.push_back({r, std::move(fault)});
    }
    return report;
}

}  // namespace dted
