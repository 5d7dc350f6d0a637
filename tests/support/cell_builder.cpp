/*
 * Builds test cells through the project's own writer and reads or patches their bytes. The header
 * fields, cDATASET and DATASETLENGTH form one global store: each builder fills it, which replaces
 * the cell held before, and syntheticCellBytes copies it out as a file image. loadCellBytes goes
 * the other way, and streamedCell converts whatever the store holds, so a cell must be loaded
 * first. postOf and setPost touch only the byte copy they are given.
 */
#include "cell_builder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dted/byte_order.h"
#include "dted/dted_levels.h"
#include "dted/header_store.h"
#include "dted/level_conversion.h"

namespace testing_support {

Bytes syntheticCellBytes(const dted::SyntheticCell& cell) {
    dted::fillSyntheticCell(cell);
    Bytes bytes(dted::kHeaderLength + static_cast<std::size_t>(DATASETLENGTH));
    // Bytes of the header that no field covers stay zero, as the vector was made.
    for (const auto& f : dted::kHeaderFields) std::memcpy(bytes.data() + f.offset, f.store, f.width);
    std::memcpy(bytes.data() + dted::kHeaderLength, cDATASET, static_cast<std::size_t>(DATASETLENGTH));
    return bytes;
}

void writeSyntheticCell(const std::string& path, const dted::SyntheticCell& cell) {
    writeFile(path, syntheticCellBytes(cell));
}

void loadLevel1Cell(const std::vector<std::vector<short>>& columns) {
    dted::SyntheticCell cell;
    cell.lonLines = static_cast<int>(columns.size());
    // Only the line count is set, so the default SyntheticCell must be a Level 1 cell for the
    // record stride below to fit.
    dted::fillSyntheticCell(cell);
    for (std::size_t d = 0; d < columns.size(); ++d) {
        unsigned char* record = cDATASET + d * dted::kLevel1RecordLength;
        unsigned char* posts = record + dted::kElevationOffset;
        for (int k = 0; k < dted::kLevel1Points; ++k) {
            const short value = k < static_cast<int>(columns[d].size()) ? columns[d][k] : 0;
            dted::encodeElevation(value, posts + 2 * k);
        }
        // The checksum covers every byte before itself, so it is written only after all posts of
        // the record are in place.
        const std::size_t checked = dted::kLevel1RecordLength - dted::kCheckSumLength;
        dted::writeBigEndian32(dted::sumOfBytes(record, checked), record + checked);
    }
}

namespace {

// The latitude count gives the stride, so that field must hold four digits.
std::size_t recordLengthOf(const Bytes& cell) {
    const int points =
        *dted::parseFourDigits(reinterpret_cast<const char*>(cell.data()) + dted::field::cUHLLATCOUNT.offset);
    return dted::recordLength(static_cast<std::size_t>(points));
}

}  // namespace

Bytes levelCellBytes(int level, int lines) {
    dted::SyntheticCell cell;
    cell.level = static_cast<char>('0' + level);
    cell.lonLines = lines;
    cell.latPoints = dted::kPointsPerLine[level];
    Bytes bytes = syntheticCellBytes(cell);
    // The intervals are changed in the copy alone; the store keeps the writer's values until
    // loadCellBytes is called.
    for (const auto& f : {dted::field::cUHLLONINTERVAL, dted::field::cUHLLATINTERVAL, dted::field::cDSILATINTERVAL,
                          dted::field::cDSILONINTERVAL}) {
        dted::writeFourDigits(dted::kLatIntervalTenths[level], reinterpret_cast<char*>(bytes.data()) + f.offset);
    }
    return bytes;
}

void loadCellBytes(const Bytes& cell) {
    for (const auto& f : dted::kHeaderFields) std::memcpy(f.store, cell.data() + f.offset, f.width);
    // The data length follows from the vector's size, so the cell must hold at least a whole
    // header.
    DATASETLENGTH = static_cast<int>(cell.size() - dted::kHeaderLength);
    std::memcpy(cDATASET, cell.data() + dted::kHeaderLength, static_cast<std::size_t>(DATASETLENGTH));
}

Bytes streamedCell(int from, int to, const std::vector<bool>& damaged) {
    Bytes out;
    const int lines = *dted::parseFourDigits(cUHLLONCOUNT);
    // The record length is the data area shared out over the lines, so the line count must not be
    // 0.
    dted::RecordSource records(cDATASET, lines, static_cast<std::size_t>(DATASETLENGTH) / lines);
    const auto result =
        dted::streamCell(from, to, damaged, records, [&out](const unsigned char* bytes, std::size_t length) {
            out.insert(out.end(), bytes, bytes + length);
            // The sink accepts everything, so a failed result comes from the conversion itself.
            return files::Result::success();
        });
    EXPECT_TRUE(result.ok) << result.text();
    return out;
}

short postOf(const Bytes& cell, int r, int p) {
    // Posts are two bytes each: post 3 starts 6 bytes after the record's first elevation.
    const unsigned char* word = cell.data() + dted::kHeaderLength + static_cast<std::size_t>(r) * recordLengthOf(cell) +
                                dted::kElevationOffset + 2 * static_cast<std::size_t>(p);
    return dted::decodeElevation(word[0], word[1]);
}

void setPost(Bytes& cell, int r, int p, short value) {
    const std::size_t length = recordLengthOf(cell);
    unsigned char* record = cell.data() + dted::kHeaderLength + static_cast<std::size_t>(r) * length;
    dted::encodeElevation(value, record + dted::kElevationOffset + 2 * static_cast<std::size_t>(p));
    const std::size_t checked = length - dted::kCheckSumLength;
    dted::writeBigEndian32(dted::sumOfBytes(record, checked), record + checked);
}

}  // namespace testing_support
