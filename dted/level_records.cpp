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

template <class Source>
void readRecord(Source& source, int d) {
    source.set_dataRecord(d, cDATASET);
    source.decode_data();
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
// between two input posts are interpolated along the line.
template <int F, int SourcePoints>
DTED_VECTOR_CLONES void fillAlongLine(const short* source, short* line) {
    constexpr int kGaps = SourcePoints - 1;
    static short between[kGaps];
    for (int k = 0; k < SourcePoints; ++k) line[F * k] = source[k];
    for (int i = 1; i < F; ++i) {
        dted::interpolateRow<F>(source, source + 1, i, between, kGaps);
        for (int k = 0; k < kGaps; ++k) line[F * k + i] = between[k];
    }
}

template <int From, int To>
void upConversion(int lines, const dted::DamagedRecords& damaged, dted::RecordStream& out) {
    using Pair = LevelPair<From, To>;
    constexpr int F = Pair::kFactor;
    static typename Pair::Source source;
    static typename Pair::Target lineRecords[2];
    static typename Pair::Target between;

    const auto load = [](int d, typename Pair::Target& line) {
        readRecord(source, d);
        line.set_hLatCount(source.get_hLatCount());
        fillAlongLine<F, Pair::kSourcePoints>(source.get_hElevations(), line.hElevations());
    };
    typename Pair::Target* west = &lineRecords[0];
    typename Pair::Target* east = &lineRecords[1];
    load(0, *west);
    for (int d = 0; out.ok(); ++d) {
        emitRecord(*west, F * d, damaged[d], out);
        if (d + 1 == lines) break;
        load(d + 1, *east);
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
void downConversion(int lines, const dted::DamagedRecords& damaged, dted::RecordStream& out) {
    using Pair = LevelPair<From, To>;
    constexpr int F = Pair::kFactor;
    static typename Pair::Source source;
    static typename Pair::Target kept;

    for (int j = 0; F * j < lines && out.ok(); ++j) {
        readRecord(source, F * j);
        kept.set_hLatCount(source.get_hLatCount());
        for (int k = 0; k < Pair::kTargetPoints; ++k) kept.set_short(k, source.get_hElevation(F * k));
        emitRecord(kept, j, damaged[F * j], out);
    }
}

}  // namespace

void convertLevel0_Level1(int lines, const dted::DamagedRecords& damaged, dted::RecordStream& out) {
    upConversion<0, 1>(lines, damaged, out);
}
void convertLevel0_Level2(int lines, const dted::DamagedRecords& damaged, dted::RecordStream& out) {
    upConversion<0, 2>(lines, damaged, out);
}
void convertLevel1_Level2(int lines, const dted::DamagedRecords& damaged, dted::RecordStream& out) {
    upConversion<1, 2>(lines, damaged, out);
}
void convertLevel1_Level0(int lines, const dted::DamagedRecords& damaged, dted::RecordStream& out) {
    downConversion<1, 0>(lines, damaged, out);
}
void convertLevel2_Level0(int lines, const dted::DamagedRecords& damaged, dted::RecordStream& out) {
    downConversion<2, 0>(lines, damaged, out);
}
void convertLevel2_Level1(int lines, const dted::DamagedRecords& damaged, dted::RecordStream& out) {
    downConversion<2, 1>(lines, damaged, out);
}
