// Every pair of DTED Levels 0, 1 and 2, both ways. Up (to a finer level) a
// cell of M lines of P points becomes f(M-1)+1 lines of f(P-1)+1 points by
// linear interpolation, first along each line, then across the lines from
// those values; down (to a coarser level) every f-th post of every f-th line
// is kept as measured. f is 10 between Levels 0 and 1, 3 between 1 and 2, 30
// between 0 and 2. The header's counts, intervals and level are patched to
// match; every other header byte is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dted/record_check.h"
#include "dted/record_source.h"
#include "dted/record_stream.h"
#include "files/result.h"

namespace dted {

// Whether the cell held in the store, named `path`, has the counts and
// intervals of Level `from` and can become a Level `to` cell: the failure
// to report, naming the path and what is wrong, or success.
files::Result checkLevelChange(int from, int to, const std::string& path);

// Streams the cell whose header is in the store and whose records come from
// `records` to `sink`: header, then data area, converted from Level `from`
// to Level `to` after checkLevelChange passed (equal levels: copied as it
// stands). Patches the header store on the way. A record of the output made
// from a record flagged in `damaged` gets a checksum that does not verify,
// so that the damage stays visible to every later reader.
files::Result streamCell(int from, int to, const DamagedRecords& damaged, RecordSource& records, const ByteSink& sink);

// How many bytes streamCell sends for a cell of `lines` records.
std::uint64_t streamedLength(int from, int to, int lines, std::size_t recordLength);

}  // namespace dted

// The data area of each pair, record after record from `in` into `out`.
void convertLevel0_Level1(const dted::DamagedRecords& damaged, dted::RecordSource& in, dted::RecordStream& out);
void convertLevel0_Level2(const dted::DamagedRecords& damaged, dted::RecordSource& in, dted::RecordStream& out);
void convertLevel1_Level2(const dted::DamagedRecords& damaged, dted::RecordSource& in, dted::RecordStream& out);
void convertLevel1_Level0(const dted::DamagedRecords& damaged, dted::RecordSource& in, dted::RecordStream& out);
void convertLevel2_Level0(const dted::DamagedRecords& damaged, dted::RecordSource& in, dted::RecordStream& out);
void convertLevel2_Level1(const dted::DamagedRecords& damaged, dted::RecordSource& in, dted::RecordStream& out);
