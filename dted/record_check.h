// Whether a cell's data records are the ones its producer wrote: a record
// whose sentinel, longitude count or checksum is off has been damaged since,
// and a converter must not hand its posts on as sound.
#pragma once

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
// sentinel 0xAA, longitude count equal to the record's index, checksum equal
// to the sum of the record's other bytes.
DamageReport checkDataRecords(const unsigned char* dataArea, int lines, int points);

}  // namespace dted
