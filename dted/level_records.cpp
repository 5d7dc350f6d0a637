// The data area of each level pair, built one output record at a time: each
// record is interpolated (or thinned), then encoded and check-summed in one
// pass straight into the stream's buffer while its posts sit in the cache.
#include "dted/data_record.h"
#include "dted/dted_levels.h"
#include "dted/header_store.h"
#include "dted/level_conversion.h"
#include "dted/vector_clones.h"
#include "dted/wide_interpolation.h"

namespace {

using dted::kPointsPerLine;
using dted::RecordDirection;

template <int From, int To>
struct LevelPair {
    static constexpr int kFactor = dted::levelFactor(From, To);
    static constexpr int kSourcePoints = kPointsPerLine[From];
    static constexpr int kTargetPoints = kPointsPerLine[To];
    using Source = dted::DataRecordDescription<kSourcePoints, RecordDirection::CopyIn>;
};

template <class Source>
bool readRecord(Source& source, dted::RecordSource& in, int d) {
    unsigned char* bytes = in.record(d);
    if (!bytes) return false;
    source.set_dataRecord(0, bytes);
    source.decode_data();
    return true;
}

// Output record r, numbered by its own index, goes out with a checksum of
// its own bytes; one made from a damaged record gets one that is off by one.
template <int Points>
void emitRecord(const short* posts, int r, bool damaged, dted::RecordStream& out) {
    dted::writeDataRecord<Points>(out.next(dted::recordLength(Points)), r, posts, damaged ? 1 : 0);
}

// The F-1 rows of posts between two lines (or two posts) of the source,
// each as long as a line.
template <int F, int Points>
struct RowsBetween {
    alignas(32) short posts[F - 1][Points];
    short* rows[F - 1];
    RowsBetween() {
        for (int i = 1; i < F; ++i) rows[i - 1] = posts[i - 1];
    }
};

// Output line F·d from input line d: post F·k is post k, the F-1 posts
// between two input posts are interpolated along the line. Each gap's F
// posts are written together, a store pattern the compiler vectorises.
template <int F, int SourcePoints>
DTED_VECTOR_CLONES void fillAlongLine(const short* __restrict source, short* __restrict line) {
    constexpr int kGaps = SourcePoints - 1;
    static RowsBetween<F, kGaps> between;
    dted::interpolateRows<F>(source, source + 1, between.rows, kGaps);
    for (int k = 0; k < kGaps; ++k) {
        line[F * k] = source[k];
        for (int i = 1; i < F; ++i) line[F * k + i] = between.posts[i - 1][k];
    }
    line[F * kGaps] = source[kGaps];
}

template <int From, int To>
void upConversion(const dted::DamagedRecords& damaged, dted::RecordSource& in, dted::RecordStream& out) {
    using Pair = LevelPair<From, To>;
    constexpr int F = Pair::kFactor;
    constexpr int N = Pair::kTargetPoints;
    static typename Pair::Source source;
    alignas(32) static short lines[2][N];
    static RowsBetween<F, N> between;

    const auto load = [&](int d, int slot) {
        if (!readRecord(source, in, d)) return false;
        fillAlongLine<F, Pair::kSourcePoints>(source.get_hElevations(), lines[slot]);
        return true;
    };
    int west = 0;
    if (!load(0, west)) return;
    for (int d = 0; out.ok(); ++d) {
        emitRecord<N>(lines[west], F * d, damaged[d], out);
        const int east = 1 - west;
        if (d + 1 == in.lines() || !load(d + 1, east)) break;
        dted::interpolateRows<F>(lines[west], lines[east], between.rows, N);
        for (int i = 1; i < F; ++i) {
            emitRecord<N>(between.posts[i - 1], F * d + i, damaged[d] || damaged[d + 1], out);
        }
        west = east;
    }
}

template <int From, int To>
void downConversion(const dted::DamagedRecords& damaged, dted::RecordSource& in, dted::RecordStream& out) {
    using Pair = LevelPair<From, To>;
    constexpr int F = Pair::kFactor;
    constexpr int N = Pair::kTargetPoints;
    static typename Pair::Source source;
    static short kept[N];

    for (int j = 0; F * j < in.lines() && out.ok(); ++j) {
        if (!readRecord(source, in, F * j)) return;
        for (int k = 0; k < N; ++k) kept[k] = source.get_hElevation(F * k);
        emitRecord<N>(kept, j, damaged[F * j], out);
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
