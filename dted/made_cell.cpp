/*
 * Lays out a new cell's header and data records as bytes in buffers the caller owns. The header
 * starts as all blanks, then each of its three records gets its tag and fixed or derived fields,
 * and the producer's values go in last through the table producerFields() returns. A field no step
 * writes therefore stays blank. Text is padded by put, while counts and intervals go through the
 * four-digit writer. Data records are independent of the header and of each other, so they can be
 * written in any order.
 */
#include "dted/made_cell.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dted/byte_order.h"
#include "dted/digit_field.h"
#include "dted/header_store.h"

namespace dted {

namespace {

// Blanks the whole span before copying, so a short value ends up left-justified and an empty one
// leaves the field blank. A value longer than the span is cut at its width and cannot spill into
// the next field.
void put(unsigned char* header, field::Span span, const std::string& value) {
    std::memset(header + span.offset, ' ', span.width);
    std::memcpy(header + span.offset, value.data(), std::min(span.width, value.size()));
}

// Takes only the offset from the span: the width is not consulted and nothing is blanked first.
void putFourDigits(unsigned char* header, field::Span span, int value) {
    writeFourDigits(value, reinterpret_cast<char*>(header + span.offset));
}

// Whole degrees as DDMMSS (latitude, `digits` 2) or DDDMMSS (longitude, 3),
// then `tail` and the hemisphere letter.
std::string angle(int degrees, int digits, const char* tail, char positive, char negative) {
    // The sign is carried by the letter alone, hence std::abs: -5 with 2 digits and no tail gives
    // "050000S". Zero counts as positive, so the equator is N and the prime meridian E. The four
    // zeros are the minutes and seconds of a whole degree.
    char text[32];
    std::snprintf(text, sizeof text, "%0*d0000%s%c", digits, std::abs(degrees), tail, degrees < 0 ? negative : positive);
    return text;
}

std::string latitude(int degrees, const char* tail = "") { return angle(degrees, 2, tail, 'N', 'S'); }
std::string longitude(int degrees, const char* tail = "") { return angle(degrees, 3, tail, 'E', 'W'); }

// Pads with a zero on the left: 5 becomes "05".
std::string twoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

void writeUhl(const MadeCellHeader& cell, unsigned char* h) {
    put(h, field::cUHL, kUhlTag);
    put(h, field::cUHLFIXEDONE, "1");
    put(h, field::cUHLORIGLON, longitude(cell.west));
    // Latitude has one degree digit fewer than longitude; the extra "0" brings it to the same
    // eight characters, so south = 45 is written as "0450000N".
    put(h, field::cUHLORIGLAT, "0" + latitude(cell.south));
    putFourDigits(h, field::cUHLLONINTERVAL, cell.lonIntervalTenths);
    putFourDigits(h, field::cUHLLATINTERVAL, cell.latIntervalTenths);
    putFourDigits(h, field::cUHLLONCOUNT, cell.lines);
    putFourDigits(h, field::cUHLLATCOUNT, cell.points);
    put(h, field::cUHLMULTIACC, "0");
}

// The four corners all follow from the south-west one, since the cell spans one degree each way.
// With south = -1 and west = -1 the northern corners read "000000N" and the eastern ones
// "0000000E". The latitude count is the number of points on a line and the longitude count the
// number of lines.
void writeDsi(const MadeCellHeader& cell, unsigned char* h) {
    const int north = cell.south + 1;
    const int east = cell.west + 1;
    put(h, field::cDSI, kDsiTag);
    put(h, field::cDSIDTEDLEVEL, "DTED" + std::to_string(cell.level));
    put(h, field::cDSIEDITIONNO, twoDigits(cell.edition));
    put(h, field::cDSIPRODUCER, cell.producer);
    put(h, field::cDSIPRODSPEC, "PRF89020B");
    put(h, field::cDSIPRODSPECAM, "00");
    put(h, field::cDSIPRODSPECDATE, "0005");
    put(h, field::cDSIVERTDATUM, cell.verticalDatum);
    put(h, field::cDSIHORIDATUM, "WGS84");
    put(h, field::cDSICOMPDATE, cell.compilationDate);
    put(h, field::cDSIORIGLAT, latitude(cell.south, ".0"));
    put(h, field::cDSIORIGLON, longitude(cell.west, ".0"));
    put(h, field::cDSISWLAT, latitude(cell.south));
    put(h, field::cDSISWLON, longitude(cell.west));
    put(h, field::cDSINWLAT, latitude(north));
    put(h, field::cDSINWLON, longitude(cell.west));
    put(h, field::cDSINELAT, latitude(north));
    put(h, field::cDSINELON, longitude(east));
    put(h, field::cDSISELAT, latitude(cell.south));
    put(h, field::cDSISELON, longitude(east));
    put(h, field::cDSIORIENTANG, "0000000.0");
    putFourDigits(h, field::cDSILATINTERVAL, cell.latIntervalTenths);
    putFourDigits(h, field::cDSILONINTERVAL, cell.lonIntervalTenths);
    putFourDigits(h, field::cDSILATCOUNT, cell.points);
    putFourDigits(h, field::cDSILONCOUNT, cell.lines);
    put(h, field::cDSIPARTIALCELL, twoDigits(cell.partialCell));
}

// Sets only the tag and the multiple-accuracy field; the accuracies themselves come from
// writeProducerFields.
void writeAcc(unsigned char* h) {
    put(h, field::cACC, kAccTag);
    put(h, field::cACCMULTIACC, "00");
}

// A value kept in two header records is formatted once and written to each of its spans, so the
// copies agree.
void writeProducerFields(const ProducerValues& values, unsigned char* h) {
    for (const ProducerField& f : producerFields()) {
        const std::string text = fieldText(f.syntax, values.*f.value);
        for (const field::Span& span : f.spans) put(h, span, text);
    }
}

}  // namespace

// The blanking must come first, as it would wipe out whatever had been written before it.
void writeMadeCellHeader(const MadeCellHeader& cell, unsigned char* header) {
    std::memset(header, ' ', kHeaderLength);
    writeUhl(cell, header);
    writeDsi(cell, header);
    writeAcc(header);
    writeProducerFields(cell.producerValues, header);
}

// The first test also covers posts = 0, which would otherwise divide by zero. The percentage is
// rounded down and then clamped: 1 post of 1000 gives 0, raised to 1, and 999 of 1000 gives 99.
int partialCellIndicator(std::size_t withData, std::size_t posts) {
    if (withData >= posts) return 0;
    const std::size_t percent = withData * 100 / posts;
    return static_cast<int>(std::clamp<std::size_t>(percent, 1, 99));
}

// The line number goes into both the block count and the longitude count, which recordBreaches
// compares with the record's index. The latitude count is 0 because the line starts at the
// southern edge. The checksum is written last, since it sums every byte before it, counts and
// sentinel included.
void writeMadeRecord(int line, const short* heights, int points, unsigned char* record) {
    record[kRecSentOffset] = kRecSent;
    writeBigEndian24(static_cast<std::uint32_t>(line), record + kBlockCountOffset);
    writeBigEndian16(static_cast<std::uint32_t>(line), record + kLonCountOffset);
    writeBigEndian16(0, record + kLatCountOffset);
    for (int point = 0; point < points; ++point) encodeElevation(heights[point], record + kElevationOffset + 2 * point);
    const std::size_t checked = recordLength(static_cast<std::size_t>(points)) - kCheckSumLength;
    writeBigEndian32(sumOfBytes(record, checked), record + checked);
}

}  // namespace dted
