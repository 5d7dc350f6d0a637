// Byte layout of a DTED cell (MIL-PRF-89020B): the three header records, the
// data records and the limits the reader enforces. Reader, writer, codec,
// conversion and tests all take their offsets and lengths from here.
#pragma once

#include <cstddef>

#include "dted/dted_levels.h"

// Every header field as (name, offset in the file, width). The fields of each
// record are contiguous and in file order; the list expands into the header
// store's arrays and into the table the reader and writer walk.
#define DTED_HEADER_FIELDS(X)    \
    X(cUHL, 0, 3)                \
    X(cUHLFIXEDONE, 3, 1)        \
    X(cUHLORIGLON, 4, 8)         \
    X(cUHLORIGLAT, 12, 8)        \
    X(cUHLLONINTERVAL, 20, 4)    \
    X(cUHLLATINTERVAL, 24, 4)    \
    X(cUHLABSVERTACC, 28, 4)     \
    X(cUHLSECCODE, 32, 3)        \
    X(cUHLUNIQREF, 35, 12)       \
    X(cUHLLONCOUNT, 47, 4)       \
    X(cUHLLATCOUNT, 51, 4)       \
    X(cUHLMULTIACC, 55, 1)       \
    X(cUHLSPARE, 56, 24)         \
    X(cDSI, 80, 3)               \
    X(cDSISECCODE, 83, 1)        \
    X(cDSISECCONT, 84, 2)        \
    X(cDSISECHAND, 86, 27)       \
    X(cDSISPARE, 113, 26)        \
    X(cDSIDTEDLEVEL, 139, 5)     \
    X(cDSIUNIQREF, 144, 15)      \
    X(cDSISPARE1, 159, 8)        \
    X(cDSIEDITIONNO, 167, 2)     \
    X(cDSIMERVERNO, 169, 1)      \
    X(cDSIMAINTDATE, 170, 4)     \
    X(cDSIMERDATE, 174, 4)       \
    X(cDSIMAINTDESC, 178, 4)     \
    X(cDSIPRODUCER, 182, 8)      \
    X(cDSISPARE2, 190, 16)       \
    X(cDSIPRODSPEC, 206, 9)      \
    X(cDSIPRODSPECAM, 215, 2)    \
    X(cDSIPRODSPECDATE, 217, 4)  \
    X(cDSIVERTDATUM, 221, 3)     \
    X(cDSIHORIDATUM, 224, 5)     \
    X(cDSIDIGISYS, 229, 10)      \
    X(cDSICOMPDATE, 239, 4)      \
    X(cDSISPARE3, 243, 22)       \
    X(cDSIORIGLAT, 265, 9)       \
    X(cDSIORIGLON, 274, 10)      \
    X(cDSISWLAT, 284, 7)         \
    X(cDSISWLON, 291, 8)         \
    X(cDSINWLAT, 299, 7)         \
    X(cDSINWLON, 306, 8)         \
    X(cDSINELAT, 314, 7)         \
    X(cDSINELON, 321, 8)         \
    X(cDSISELAT, 329, 7)         \
    X(cDSISELON, 336, 8)         \
    X(cDSIORIENTANG, 344, 9)     \
    X(cDSILATINTERVAL, 353, 4)   \
    X(cDSILONINTERVAL, 357, 4)   \
    X(cDSILATCOUNT, 361, 4)      \
    X(cDSILONCOUNT, 365, 4)      \
    X(cDSIPARTIALCELL, 369, 2)   \
    X(cDSIPERCENTCELL, 371, 101) \
    X(cDSISPARE4, 472, 100)      \
    X(cDSICOMMENT, 572, 156)     \
    X(cACC, 728, 3)              \
    X(cACCABSHORIACC, 731, 4)    \
    X(cACCABSVERTACC, 735, 4)    \
    X(cACCRELHORIACC, 739, 4)    \
    X(cACCRELVERTACC, 743, 4)    \
    X(cACCSPARE, 747, 4)         \
    X(cACCSPARE1, 751, 1)        \
    X(cACCSPARE2, 752, 31)       \
    X(cACCMULTIACC, 783, 2)      \
    X(cACCSUBREGACC, 785, 2556)  \
    X(cACCSPARE3, 3341, 18)      \
    X(cACCSPARE4, 3359, 69)

namespace dted {

constexpr std::size_t kUhlOffset = 0;
constexpr std::size_t kUhlLength = 80;
constexpr std::size_t kDsiOffset = 80;
constexpr std::size_t kDsiLength = 648;
constexpr std::size_t kAccOffset = 728;
constexpr std::size_t kAccLength = 2700;
constexpr std::size_t kHeaderLength = 3428;  // the data area starts here
constexpr std::size_t kHeaderFieldCount = 67;

// Each header record starts with its tag.
inline const char* const kUhlTag = "UHL";
inline const char* const kDsiTag = "DSI";
inline const char* const kAccTag = "ACC";

// Tape labels that some distribution media put before the UHL record.
constexpr std::size_t kTapeLabelLength = 80;
inline const char* const kVolumeLabelTag = "VOL";
inline const char* const kHeaderLabelTag = "HDR";

// Data record: sentinel, block count, longitude count, latitude count,
// elevations, checksum. All multi-byte fields are big-endian.
constexpr std::size_t kRecSentOffset = 0;
constexpr std::size_t kBlockCountOffset = 1;
constexpr std::size_t kBlockCountLength = 3;
constexpr std::size_t kLonCountOffset = 4;
constexpr std::size_t kLatCountOffset = 6;
constexpr std::size_t kCountLength = 2;
constexpr std::size_t kElevationOffset = 8;
constexpr std::size_t kCheckSumLength = 4;
constexpr std::size_t kRecordOverhead = kElevationOffset + kCheckSumLength;  // 12
constexpr unsigned char kRecSent = 0xAA;

constexpr std::size_t recordLength(std::size_t points) { return kRecordOverhead + 2 * points; }

// The counts of each level are in dted_levels.h; these name the two the
// record classes of Levels 1 and 2 are built for.
constexpr int kLevel1Points = kPointsPerLine[1];
constexpr int kLevel1MaxLines = kPointsPerLine[1];
constexpr int kLevel2Points = kPointsPerLine[2];
constexpr int kLevel2MaxLines = kPointsPerLine[2];
constexpr std::size_t kLevel1RecordLength = recordLength(kLevel1Points);  // 2414
constexpr std::size_t kLevel2RecordLength = recordLength(kLevel2Points);  // 7214

// The largest count the header may carry, and so the largest data area.
constexpr int kMaxCount = kPointsPerLine[kLevelCount - 1];
constexpr std::size_t kMaxDataAreaLength = kMaxCount * recordLength(kMaxCount);  // 25977614

// What no cell file reaches: the largest data area, the three header
// records and a few tape labels before them. No file or archive entry taken
// for a cell is read past it.
constexpr std::size_t kLongestCellFile = kMaxDataAreaLength + kHeaderLength + 8 * kTapeLabelLength;

constexpr short kVoidElevation = -32767;

// Width of the four-digit count and interval fields.
constexpr std::size_t kDigitFieldWidth = 4;

}  // namespace dted
