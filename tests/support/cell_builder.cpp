#include "cell_builder.h"

#include <cstring>

#include "byte_order.h"
#include "dtedFunctions.h"

namespace testing_support {

Bytes syntheticCellBytes(const dted::SyntheticCell& cell) {
    dted::fillSyntheticCell(cell);
    Bytes bytes(dted::kHeaderLength + static_cast<std::size_t>(DATASETLENGTH));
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
    dted::fillSyntheticCell(cell);
    for (std::size_t d = 0; d < columns.size(); ++d) {
        unsigned char* record = cDATASET + d * dted::kLevel1RecordLength;
        unsigned char* posts = record + dted::kElevationOffset;
        for (int k = 0; k < dted::kLevel1Points; ++k) {
            const short value = k < static_cast<int>(columns[d].size()) ? columns[d][k] : 0;
            dted::encodeElevation(value, posts + 2 * k);
        }
        const std::size_t checked = dted::kLevel1RecordLength - dted::kCheckSumLength;
        dted::writeBigEndian32(dted::sumOfBytes(record, checked), record + checked);
    }
}

short level2Post(int r, int p) {
    const unsigned char* word =
        cDATASET + static_cast<std::size_t>(r) * dted::kLevel2RecordLength + dted::kElevationOffset + 2 * p;
    return dted::decodeElevation(word[0], word[1]);
}

}  // namespace testing_support
