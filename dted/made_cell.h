// A cell made from nothing rather than converted from another: its header
// records laid out as the standard gives them, and its data records.
#pragma once

#include <cstddef>
#include <string>

#include "dted/producer_fields.h"

namespace dted {

struct MadeCellHeader {
    int level = 2;
    int south = 0;  // whole degrees of the south-west corner
    int west = 0;
    int lines = 0;  // longitude lines
    int points = 0;  // points per line
    int lonIntervalTenths = 0;
    int latIntervalTenths = 0;
    std::string producer;                // DSI, up to 8 characters
    int edition = 1;                     // 1 to 99
    std::string verticalDatum = "MSL";   // MSL, E96, or E08 for heights kept above EGM2008
    std::string compilationDate;         // YYMM
    int partialCell = 0;                 // 0 complete, else the percentage of posts holding data
    ProducerValues producerValues;       // security, markings, dates, accuracies
};

// Writes the UHL, DSI and ACC records (kHeaderLength bytes) to `header`.
void writeMadeCellHeader(const MadeCellHeader& cell, unsigned char* header);

// The partial-cell indicator of a cell where `withData` of `posts` posts hold
// data: 0 when all do, else their percentage, kept within 1 to 99 so that it
// neither claims a whole cell nor an empty one.
int partialCellIndicator(std::size_t withData, std::size_t posts);

// Writes data record `line` (sentinel, counts, `points` heights in signed
// magnitude, checksum) to `record`, recordLength(points) bytes.
void writeMadeRecord(int line, const short* heights, int points, unsigned char* record);

}  // namespace dted
