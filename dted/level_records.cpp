// The data area of each level pair, built one output record at a time: each
// record is interpolated (or thinned), encoded and check-summed while it sits
// in the cache, then copied into the stream's buffer.
#include <utility>

#include "dataRecordDescription.h"
#include "dtedFunctions.h"
#include "dted_levels.h"
#include "interpolation.h"
#include "level_conversion.h"
#include "vector_clones.h"

namespace {

using dted::kPointsPerLine;
using dted::RecordDirection;

template <int From, int To>
struct LevelPair {
    static constexpr int kFactor = dted::levelFactor(From, To);
    static constexpr int kSourcePoints = kPointsPerLine[From];
    static constexpr int kTargetPoints = kPointsPerLine[To];
    using Source = dted::DataRecordDescription<kSourcePoints, RecordDirection::CopyIn>;
    using Target = dted::DataRecordDescription<kTargetPoints, RecordDirection::CopyOut>;
};

// Decoding is cloned with the rest, so that it vectorises as widely.
template <class Source>
DTED_VECTOR_CLONES void decodeRecord(Source& source, unsigned char* bytes) {
    source.set_dataRecord(0, bytes);
    source.decode_data();
}

template <class Source>
bool readRecord(Source& source, dted::RecordSource& in, int d) {
    unsigned char* bytes = in.record(d);
    if (!bytes) return false;
    decodeRecord(source, bytes);
    return true;
}

// Output record r, numbered by its own index, goes out with a checksum of
// its own bytes; one made from a damaged record gets one that is off by one.
template <class Target>
DTED_VECTOR_CLONES void emitRecord(Target& record, int r, bool damaged, dted::RecordStream& out) {
    record.set_cRecSent(dted::kRecSent);
    record.set_nBlockCount(r);
    record.set_hLonCount(static_cast<short>(r));
    record.encode_data();
    record.update_checkSum();
    if (damaged) {
        record.set_nCheckSum(record.get_nCheckSum() + 1);
        record.encode_data();
    }
    record.set_dataRecord(0, out.next(Target::kLength));
}

template <int F>
DTED_VECTOR_CLONES void interpolateAcross(const short* west, const short* east, int i, short* out, int n) {
    dted::interpolateRow<F>(west, east, i, out, n);
}

// Output line F·d from input line d: post F·k is post k, the F-1 posts
// between two input posts are interpolated along the line. Each gap's F
// posts are written together, a store pattern the compiler vectorises.
template <int F, int SourcePoints>
DTED_VECTOR_CLONES void fillAlongLine(const short* __restrict source, short* __restrict line) {
    constexpr int kGaps = SourcePoints - 1;
    static short between[F][kGaps];
    for (int i = 1; i < F; ++i) dted::interpolateRow<F>(source, source + 1, i, between[i], kGaps);
    for (int k = 0; k < kGaps; ++k) {
        line[F * k] = source[k];
        for (int i = 1; i < F; ++i) line[F * k + i] = between[i][k];
    }
    line[F * kGaps] = source[kGaps];
}

template <int From, int To>
void upConversion(const dted::DamagedRecords& damaged, dted::RecordSource& in, dted::RecordStream& out) {
    using Pair = LevelPair<From, To>;
    constexpr int F = Pair::kFactor;
    static typename Pair::Source source;
    static typename Pair::Target lineRecords[2];
    static typename Pair::Target between;

    const auto load = [&in](int d, typename Pair::Target& line) {
        if (!readRecord(source, in, d)) return false;
        line.set_hLatCount(source.get_hLatCount());
        fillAlongLine<F, Pair::kSourcePoints>(source.get_hElevations(), line.hElevations());
        return true;
    };
    typename Pair::Target* west = &lineRecords[0];
    typename Pair::Target* east = &lineRecords[1];
    if (!load(0, *west)) return;
    for (int d = 0; out.ok(); ++d) {
        emitRecord(*west, F * d, damaged[d], out);
        if (d + 1 == in.lines() || !load(d + 1, *east)) break;
        between.set_hLatCount(west->get_hLatCount());
        for (int i = 1; i < F; ++i) {
            interpolateAcross<F>(west->get_hElevations(), east->get_hElevations(), i, between.hElevations(),
                                 Pair::kTargetPoints);
            emitRecord(between, F * d + i, damaged[d] || damaged[d + 1], out);
        }
        std::swap(west, east);
    }
}

template <int From, int To>
void downConversion(const dted::DamagedRecords& damaged, dted::RecordSource& in, dted::RecordStream& out) {
    using Pair = LevelPair<From, To>;
    constexpr int F = Pair::kFactor;
    static typename Pair::Source source;
    static typename Pair::Target kept;

    for (int j = 0; F * j < in.lines() && out.ok(); ++j) {
        if (!readRecord(source, in, F * j)) return;
        kept.set_hLatCount(source.get_hLatCount());
        for (int k = 0; k < Pair::kTargetPoints; ++k) kept.set_short(k, source.get_hElevation(F * k));
        emitRecord(kept, j, damaged[F * j], out);
    }
}

}  // namespace

void convertLevel0_Level1(const dted::DamagedRecords& damaged, dted::RecordSource& in, dted::RecordStream& out) {
    upConversion<0, 1>(damaged, in, out);
}
void convertLevel0_Level2(const dted::DamagedRecords& damaged, dted::RecordSource& in, dted::RecordStream& out) {
    upConversion<0, 2>(damaged, in, out);
}
void convertLevel1_Level2(const dted::DamagedRecords& damaged, dted::RecordSource& in, dted::RecordStream& out) {
    upConversion<1, 2>(damaged, in, out);
}
void convertLevel1_Level0(const dted::DamagedRecords& damaged, dted::RecordSource& in, dted::RecordStream& out) {
    downConversion<1, 0>(damaged, in, out);
}
void convertLevel2_Level0(const dted::DamagedRecords& damaged, dted::RecordSource& in, dted::RecordStream& out) {
    downConversion<2, 0>(damaged, in, out);
}
void convertLevel2_Level1(const dted::DamagedRecords& damaged, dted::RecordSource& in, dted::RecordStream& out) {
    downConversion<2, 1>(damaged, in, out);
}
