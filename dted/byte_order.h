// Big-endian integers and DTED elevation words. Everything that turns file
// bytes into numbers, or numbers into file bytes, goes through these.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "dted/dted_layout.h"

namespace dted {

inline std::uint32_t readBigEndian16(const unsigned char* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }

inline std::uint32_t readBigEndian24(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

inline std::uint32_t readBigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

inline void writeBigEndian16(std::uint32_t v, unsigned char* p) {
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

inline void writeBigEndian24(std::uint32_t v, unsigned char* p) {
    p[0] = static_cast<unsigned char>(v >> 16);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v);
}

inline void writeBigEndian32(std::uint32_t v, unsigned char* p) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Elevations are signed magnitude: the top bit is the sign, the low 15 bits
// the magnitude, so 0x80 0x00 is zero and 0xFF 0xFF the void value -32767.
// Some producers wrote two's complement by mistake; no land lies below
// -16000 m, so a value below that which is not the void is re-read as two's
// complement, as GDAL does.
constexpr short kTwosComplementThreshold = -16000;

inline short decodeElevation(unsigned char high, unsigned char low) {
    const int word = (high << 8) | low;
    const int magnitude = word & 0x7FFF;
    const int signMagnitude = (word & 0x8000) ? -magnitude : magnitude;
    const int twosComplement = word >= 0x8000 ? word - 0x10000 : word;
    const bool misread = signMagnitude < kTwosComplementThreshold && signMagnitude != kVoidElevation;
    return static_cast<short>(misread ? twosComplement : signMagnitude);
}

// n words from `bytes` on, as decodeElevation reads each.
inline void decodeElevations(const unsigned char* __restrict bytes, int n, short* __restrict out) {
    for (int i = 0; i < n; ++i) out[i] = decodeElevation(bytes[2 * i], bytes[2 * i + 1]);
}

// -32768 has no signed-magnitude form; it is written as -32767. Kept free
// of branches so that loops over whole records vectorise.
inline std::uint16_t signedMagnitudeWord(short value) {
    const int v = value;
    const int magnitude = v < 0 ? -v : v;
    const int clamped = magnitude > 0x7FFF ? 0x7FFF : magnitude;
    return static_cast<std::uint16_t>((v < 0 ? 0x8000 : 0) | clamped);
}

inline void encodeElevation(short value, unsigned char* p) { writeBigEndian16(signedMagnitudeWord(value), p); }

// Writes n elevations as words and returns the sum of the bytes written:
// encoding and check-summing in one pass reads each post once, while the
// record is in the cache.
inline std::uint32_t encodeElevations(const short* __restrict values, std::size_t n, unsigned char* __restrict out) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t word = signedMagnitudeWord(values[i]);
        const auto high = static_cast<unsigned char>(word >> 8);
        const auto low = static_cast<unsigned char>(word);
        out[2 * i] = high;
        out[2 * i + 1] = low;
        sum += std::uint32_t{high} + low;
    }
    return sum;
}

}  // namespace dted

namespace dted {

// A data record's checksum: the sum of the bytes before it, each unsigned.
// Added up in sixteen 16-bit lanes, rows of sixteen bytes at a time, which
// vectorises; a lane takes at most 256 rows before it is emptied, so 256
// bytes of at most 255 can never overflow it.
inline std::uint32_t sumOfBytes(const unsigned char* bytes, std::size_t length) {
    constexpr std::size_t kLanes = 16;
    constexpr std::size_t kRowsPerLaneFill = 256;
    std::uint32_t sum = 0;
    std::size_t i = 0;
    while (length - i >= kLanes) {
        const std::size_t rows = std::min((length - i) / kLanes, kRowsPerLaneFill);
        std::uint16_t lanes[kLanes] = {};
        for (std::size_t row = 0; row < rows; ++row, i += kLanes) {
            for (std::size_t lane = 0; lane < kLanes; ++lane) {
                lanes[lane] = static_cast<std::uint16_t>(lanes[lane] + bytes[i + lane]);
            }
        }
        for (std::uint16_t lane : lanes) sum += lane;
    }
    for (; i < length; ++i) sum += bytes[i];
    return sum;
}

}  // namespace dted
