// Whether a cell's data records are the ones its producer wrote: a record
// whose sentinel, counts or checksum are off has been damaged since,
// and a converter must not hand its posts on as sound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dted {

// One flag per data record: its check failed.
using DamagedRecords = std::vector<bool>;

struct RecordFault {
    int record;
    std::string what;  // "checksum 1234 where the bytes sum to 1236"
};

struct DamageReport {
    static constexpr std::size_t kFaultsNamed = 5;

    int damagedRecords = 0;
    std::vector<RecordFault> first;  // the first kFaultsNamed, west to east
    std::vector<bool> damaged;       // one flag per record

    bool sound() const { return damagedRecords == 0; }
    // "3 damaged records: record 7: sentinel 0x00; record 9: ..."
    std::string describe() const;
};

// Each field of a record that breaks its rule, with what it holds.
struct RecordBreaches {
    static constexpr unsigned kSentinel = 1, kBlockCount = 2, kLongitudeCount = 4, kLatitudeCount = 8,
                              kChecksum = 16;
    unsigned fields = 0;  // the bits of the fields that break their rule
    unsigned sentinel = 0;
    std::uint32_t blockCount = 0, longitudeCount = 0, latitudeCount = 0, checksum = 0, sum = 0;

    bool any() const { return fields != 0; }
    // "sentinel 0x00, checksum 1234 where the bytes sum to 1236", one part per field
    std::string describe() const;
    std::string describe(unsigned field) const;
};

// Sentinel 0xAA, block and longitude counts equal to the record's index,
// latitude count 0 (a line from the southern edge), checksum equal to the
// sum of the record's other bytes.
RecordBreaches recordBreaches(const unsigned char* record, std::size_t length, int index);

// What is wrong with record `index` of `length` bytes, or "" when nothing is.
std::string recordFault(const unsigned char* record, std::size_t length, int index);

// Gathers the faults of the records of one cell, checked one at a time.
class DamageTally {
public:
    explicit DamageTally(int lines) { report_.damaged.assign(static_cast<std::size_t>(lines), false); }
    // Whether the record is damaged.
    bool check(const unsigned char* record, std::size_t length, int index);
    const DamageReport& report() const { return report_; }

private:
    DamageReport report_;
};

// Checks every record of a data area of `lines` records of `points` posts:
// every rule of recordBreaches.
DamageReport checkDataRecords(const unsigned char* dataArea, int lines, int points);

}  // namespace dted
