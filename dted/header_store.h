// The header store — one array per UHL, DSI and ACC field, the data-area
// buffer and its length — and the reader and writer that move it between a
// cell file and memory.
#pragma once

#include <cstddef>
#include <string>

#include "dted/dted_layout.h"
#include "files/result.h"

#define DTED_DECLARE_FIELD(name, offset, width) extern char name[width];
DTED_HEADER_FIELDS(DTED_DECLARE_FIELD)
#undef DTED_DECLARE_FIELD

// The data area: byte 0 is byte 3428 of the file.
extern unsigned char cDATASET[dted::kMaxDataAreaLength];
// How many bytes of cDATASET hold the cell's data area.
extern int DATASETLENGTH;

namespace dted {

struct HeaderField {
    const char* name;
    std::size_t offset;
    std::size_t width;
    char* store;
};

// The 67 fields in file order, each with its array in the header store.
extern const HeaderField kHeaderFields[kHeaderFieldCount];

// Each field's place in the file, by its name: field::cUHLLONCOUNT.offset.
namespace field {
struct Span {
    std::size_t offset;
    std::size_t width;
};
#define DTED_FIELD_SPAN(name, off, w) constexpr Span name{off, w};
DTED_HEADER_FIELDS(DTED_FIELD_SPAN)
#undef DTED_FIELD_SPAN
}  // namespace field

// The data-area length that UHL counts describe: lines × (12 + 2 × points).
std::size_t dataAreaLength(int lonLines, int latPoints);

// How many tape labels the last successful getDTEDData read past.
int tapeLabelCount();

struct HeaderContext;
// The path, length and tape labels of the cell getDTEDData last read.
const HeaderContext& lastReadContext();

}  // namespace dted

// Reads a cell: any tape labels skipped, the header into the store, and the data area that the UHL
// counts describe into cDATASET, setting DATASETLENGTH. Bytes past the data
// area are ignored. On failure nothing of the store is to be used.
// `opened`: as dted::CellFile::open takes it.
files::Result getDTEDData(const std::string& path, int opened = -1);

// Writes the header store and DATASETLENGTH bytes of cDATASET to `path`
// through a temporary file in the same folder, given the target's name only
// once complete, replacing a file of that name; on failure an existing
// target is left as it was.
files::Result writeDTEDData(const std::string& path);
