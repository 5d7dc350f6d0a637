/*
 * Defines the header store's arrays and a table of their names, offsets and widths from one macro
 * list, so storage, table and checks share one order. At compile time it proves that the fields
 * cover the header without gap or overlap.
 */
#include "dted/header_store.h"

#define DTED_DEFINE_FIELD(name, offset, width) char name[width];
DTED_HEADER_FIELDS(DTED_DEFINE_FIELD)
#undef DTED_DEFINE_FIELD

unsigned char cDATASET[dted::kMaxDataAreaLength];
int DATASETLENGTH = 0;

namespace dted {

// The last column points at the array of the same name, so writing through store changes the
// global field.
#define DTED_TABLE_ROW(name, offset, width) {#name, offset, width, name},
const HeaderField kHeaderFields[kHeaderFieldCount] = {DTED_HEADER_FIELDS(DTED_TABLE_ROW)};
#undef DTED_TABLE_ROW

namespace {

// The fields must tile the header exactly, record after record.
constexpr bool fieldsTileTheHeader() {
    constexpr field::Span spans[] = {
#define DTED_SPAN_ROW(name, offset, width) {offset, width},
        DTED_HEADER_FIELDS(DTED_SPAN_ROW)
#undef DTED_SPAN_ROW
    };
    std::size_t next = 0;
    for (const auto& span : spans) {
        if (span.offset != next) return false;
        next += span.width;
    }
    return next == kHeaderLength && sizeof(spans) / sizeof(spans[0]) == kHeaderFieldCount;
}
static_assert(fieldsTileTheHeader(), "header fields must be contiguous and end at the data area");
static_assert(field::cUHL.offset == kUhlOffset && field::cDSI.offset == kDsiOffset && field::cACC.offset == kAccOffset);
static_assert(kUhlOffset + kUhlLength == kDsiOffset && kDsiOffset + kDsiLength == kAccOffset &&
              kAccOffset + kAccLength == kHeaderLength);

}  // namespace

// For example, 121 lines of 121 points take 121 × 254 = 30734 bytes.
std::size_t dataAreaLength(int lonLines, int latPoints) {
    return static_cast<std::size_t>(lonLines) * recordLength(static_cast<std::size_t>(latPoints));
}

}  // namespace dted
