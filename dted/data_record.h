// One DTED data record (one longitude line, posts south to north), held both
// as the raw bytes of the file and as decoded numbers. Level 1 records are
// copied in from a data area and read through getters; Level 2 records are
// filled through setters and copied out into a data area.
#pragma once

#include <cstdint>
#include <cstring>

#include "dted/byte_order.h"
#include "dted/dted_layout.h"
#include "dted/wide_codec.h"

namespace dted {

enum class RecordDirection { CopyIn, CopyOut };

template <int Points, RecordDirection Direction>
class DataRecordDescription {
public:
    static constexpr int kPoints = Points;
    static constexpr std::size_t kLength = recordLength(Points);

    // Level 1: copies record r of `buffer` into the raw fields.
    // Level 2: copies the raw fields over record r of `buffer`.
    void set_dataRecord(int r, unsigned char* buffer) {
        unsigned char* record = buffer + static_cast<std::size_t>(r) * kLength;
        if constexpr (Direction == RecordDirection::CopyIn) {
            cRecSent = record[kRecSentOffset];
            std::memcpy(cBlockCount, record + kBlockCountOffset, sizeof cBlockCount);
            std::memcpy(cLonCount, record + kLonCountOffset, sizeof cLonCount);
            std::memcpy(cLatCount, record + kLatCountOffset, sizeof cLatCount);
            std::memcpy(cElevation, record + kElevationOffset, sizeof cElevation);
            std::memcpy(cCheckSum, record + kElevationOffset + sizeof cElevation, sizeof cCheckSum);
        } else {
            record[kRecSentOffset] = cRecSent;
            std::memcpy(record + kBlockCountOffset, cBlockCount, sizeof cBlockCount);
            std::memcpy(record + kLonCountOffset, cLonCount, sizeof cLonCount);
            std::memcpy(record + kLatCountOffset, cLatCount, sizeof cLatCount);
            std::memcpy(record + kElevationOffset, cElevation, sizeof cElevation);
            std::memcpy(record + kElevationOffset + sizeof cElevation, cCheckSum, sizeof cCheckSum);
        }
    }

    void decode_data() {
        nBlockCount = static_cast<std::int32_t>(readBigEndian24(cBlockCount));
        hLonCount = static_cast<short>(readBigEndian16(cLonCount));
        hLatCount = static_cast<short>(readBigEndian16(cLatCount));
        decodeElevationsWide(cElevation, Points, hElevation);
        nCheckSum = static_cast<std::int32_t>(readBigEndian32(cCheckSum));
    }

    void encode_data() {
        writeBigEndian24(static_cast<std::uint32_t>(nBlockCount), cBlockCount);
        writeBigEndian16(static_cast<std::uint16_t>(hLonCount), cLonCount);
        writeBigEndian16(static_cast<std::uint16_t>(hLatCount), cLatCount);
        encodeElevations(hElevation, Points, cElevation);
        writeBigEndian32(static_cast<std::uint32_t>(nCheckSum), cCheckSum);
    }

    // Sets the checksum, both forms, to the sum of every other raw byte of
    // the record, each taken as unsigned.
    void update_checkSum() {
        std::uint32_t sum = cRecSent;
        for (unsigned char b : cBlockCount) sum += b;
        for (unsigned char b : cLonCount) sum += b;
        for (unsigned char b : cLatCount) sum += b;
        sum += sumOfBytes(cElevation, sizeof cElevation);
        nCheckSum = static_cast<std::int32_t>(sum);
        writeBigEndian32(sum, cCheckSum);
    }

    unsigned char get_cRecSent() const { return cRecSent; }
    std::int32_t get_nBlockCount() const { return nBlockCount; }
    short get_hLonCount() const { return hLonCount; }
    short get_hLatCount() const { return hLatCount; }
    short get_hElevation(int i) const { return hElevation[i]; }
    const short* get_hElevations() const { return hElevation; }
    short* hElevations() { return hElevation; }
    std::int32_t get_nCheckSum() const { return nCheckSum; }

    void set_cRecSent(unsigned char c) { cRecSent = c; }
    void set_nBlockCount(std::int32_t n) { nBlockCount = n; }
    void set_hLonCount(short h) { hLonCount = h; }
    void set_hLatCount(short h) { hLatCount = h; }
    void set_short(int i, short h) { hElevation[i] = h; }
    void set_shorts(const short* values) { std::memcpy(hElevation, values, sizeof hElevation); }
    void set_nCheckSum(std::int32_t n) { nCheckSum = n; }

    void set_chars(const unsigned char* bytes) { std::memcpy(cElevation, bytes, sizeof cElevation); }
    void set_char(int i, unsigned char c) { cElevation[i] = c; }
    const unsigned char* get_chars() const { return cElevation; }
    unsigned char get_char(int i) const { return cElevation[i]; }

private:
    unsigned char cRecSent = 0;
    unsigned char cBlockCount[kBlockCountLength] = {};
    std::int32_t nBlockCount = 0;
    unsigned char cLonCount[kCountLength] = {};
    short hLonCount = 0;
    unsigned char cLatCount[kCountLength] = {};
    short hLatCount = 0;
    unsigned char cElevation[2 * Points] = {};
    short hElevation[Points] = {};
    unsigned char cCheckSum[kCheckSumLength] = {};
    std::int32_t nCheckSum = 0;
};

// Record r of `Points` posts written straight over the bytes at `record`:
// sentinel, block and longitude counts r, latitude count 0, the posts, and a
// checksum summed as they are encoded, plus `checksumBias` (1 for a record
// that must not verify). A conversion's one pass per record, while it sits
// in the cache, with no raw copy of it in between. Every record written
// holds a whole line from the cell's southern edge, which the standard
// counts as latitude 0 (GDAL writes 0 too); an input record's own count,
// when it is not 0, is damage the checksum marks, not something to carry.
template <int Points>
void writeDataRecord(unsigned char* record, int r, const short* posts, std::uint32_t checksumBias) {
    record[kRecSentOffset] = kRecSent;
    writeBigEndian24(static_cast<std::uint32_t>(r), record + kBlockCountOffset);
    writeBigEndian16(static_cast<std::uint16_t>(r), record + kLonCountOffset);
    writeBigEndian16(0, record + kLatCountOffset);
    std::uint32_t sum = sumOfBytes(record, kElevationOffset);
    sum += encodeElevationsWide(posts, Points, record + kElevationOffset);
    writeBigEndian32(sum + checksumBias, record + kElevationOffset + 2 * Points);
}

}  // namespace dted

using level1DataRecordDescription = dted::DataRecordDescription<dted::kLevel1Points, dted::RecordDirection::CopyIn>;
using level2DataRecordDescription = dted::DataRecordDescription<dted::kLevel2Points, dted::RecordDirection::CopyOut>;
