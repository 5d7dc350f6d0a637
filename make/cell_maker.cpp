#include "make/cell_maker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "batch/batch_run.h"
#include "batch/terminal_text.h"
#include "dted/dted_layout.h"
#include "dted/made_cell.h"
#include "dted/messages.h"
#include "dted/record_stream.h"
#include "dted/vector_clones.h"
#include "files/bulk_memory.h"
#include "files/messages.h"
#include "files/safe_writer.h"
#include "make/gdal_source.h"

namespace make {

namespace {

// Points of every line worked on at once (a band of the source's rows, which
// most formats store together), and the most source pixels read for them
// (as 4-byte floats): a worker's memory stays bounded whatever the source.
// A band of 16 keeps its pixels and its posts' places (under 1 MB for a 30 m
// source made into Level 1) in the processor's second-level cache while they
// are sampled; 64 took two and a half times the cache misses.
constexpr int kPointsPerBand = 16;
constexpr long long kMostWindowPixels = 2 * 1024 * 1024;
// Lines turned from rows of posts into records at once.
constexpr int kLinesPerBlock = 32;
// Rows of posts asked for ahead while lines are gathered: one row's piece
// lies a row's length from the last, too far apart for the processor to
// see the pattern by itself.
constexpr int kPrefetchRows = 16;
constexpr int kHighest = 32767;
// Deeper than any sea floor: DTED readers (GDAL's among them) take the words
// below -16000 as the two's complement some producers wrote, so a deeper
// height would come back as another one; and such a height in a source is
// nearly always a fill value it does not declare.
constexpr int kLowest = -12000;
// Higher than any mountain, yet a height the format holds: written, and told.
constexpr int kHighestPlausible = 9000;

// A cell's posts, point after point (rows of one latitude): 26 MB at Level 2,
// in huge pages where the kernel grants them.
using CellHeights = std::vector<short, files::BulkAllocator<short>>;

struct Tile {
    int line0;
    int lines;
    int point0;
    int points;
};

std::string postName(const CellGrid& grid, int line, int point) {
    char text[96];
    const double lat = grid.latitudeOf(point);
    const double lon = grid.longitudeOf(line);
    std::snprintf(text, sizeof text, "%.6f %c, %.6f %c (line %d, point %d)", std::abs(lat), lat < 0 ? 'S' : 'N',
                  std::abs(lon), lon < 0 ? 'W' : 'E', line, point);
    return text;
}

// The least whole number not below n / d, for d > 0.
long ceilDivision(long n, long d) { return n >= 0 ? (n + d - 1) / d : -(-n / d); }

// Pixel (column + step * l, row) for the post on line l of a row, step > 0.
struct AlignedRow {
    long column;
    long step;
    long row;
};

// Whether a cell can hold every height of a row, NaN aside. Without
// branches, so that the compiler does several heights at once.
DTED_VECTOR_CLONES bool holdableHeights(const double* heights, int n) {
    int outside = 0;
    for (int l = 0; l < n; ++l) outside |= (heights[l] <= kLowest - 0.5) | (heights[l] >= kHighest + 0.5);
    return outside == 0;
}

// Each void post takes its height, rounded, where it has one: nearestWhole
// in 32 bits, enough for heights a cell holds, so that the compiler does
// several posts at once.
DTED_VECTOR_CLONES void takeHeights(const double* heights, int n, short* posts) {
    constexpr double kShift = 1 << 20;
    for (int l = 0; l < n; ++l) {
        const double height = heights[l];
        const bool takes = (posts[l] == dted::kVoidElevation) & (height == height);
        const double kept = takes ? height : 0.0;
        const int made = static_cast<int>(kept + (kShift + 0.5)) - static_cast<int>(kShift);
        posts[l] = static_cast<short>(takes ? made : posts[l]);
    }
}

// Fills the posts of the cell that are still void from one source.
class CellFiller {
public:
    // `shift`, when given, takes the source's heights to EGM96 post by post.
    CellFiller(const GdalSource& source, const CellGrid& grid, Resampling method, const HeightShift* shift,
               CellHeights& heights)
        : source_(source), grid_(grid), method_(method), shift_(shift), heights_(heights) {
        placement_ = source_.linearPlacement(grid_);
        footprint_ = postFootprint();
        reach_ = kernelReach(method_, footprint_);
    }

    // False, with `failure` set, when the source cannot be read or holds a
    // height no cell can.
    bool fill(files::Result& failure) {
        for (int point0 = 0; point0 < grid_.points; point0 += kPointsPerBand) {
            const Tile band{0, grid_.lines, point0, std::min(kPointsPerBand, grid_.points - point0)};
            if (!fillTile(band, failure)) return false;
        }
        return true;
    }

private:
    // Half a post's spacing in source pixels, from the posts at the middle.
    Footprint postFootprint() const {
        if (placement_) {
            return withinSource((std::abs(placement_->xPerLine) + std::abs(placement_->xPerPoint)) / 2,
                                (std::abs(placement_->yPerLine) + std::abs(placement_->yPerPoint)) / 2);
        }
        const int line = std::min(grid_.lines / 2, grid_.lines - 2);
        const int point = std::min(grid_.points / 2, grid_.points - 2);
        double x[2], y[2], xNext[2], yNext[2];
        source_.postPositions(grid_, point, line, 2, x, y);
        source_.postPositions(grid_, point + 1, line, 2, xNext, yNext);
        const double across = std::abs(xNext[0] - x[0]) + std::abs(x[1] - x[0]);
        const double down = std::abs(yNext[0] - y[0]) + std::abs(y[1] - y[0]);
        return withinSource(across / 2, down / 2);
    }

    // A footprint wider than the whole source covers no more of it than one
    // as wide as the source: kept to that, the kernel's reach and the pixel
    // boxes stay whole numbers however fine a hostile geotransform makes the
    // pixels.
    Footprint withinSource(double halfWidth, double halfHeight) const {
        if (!std::isfinite(halfWidth) || !std::isfinite(halfHeight)) return {};
        return {std::min(halfWidth, static_cast<double>(source_.width()) + 1),
                std::min(halfHeight, static_cast<double>(source_.height()) + 1)};
    }

    short* row(int point) { return &heights_[static_cast<std::size_t>(point) * grid_.lines]; }

    bool anyVoid(const Tile& t) {
        for (int p = t.point0; p < t.point0 + t.points; ++p) {
            const short* posts = row(p);
            for (int l = t.line0; l < t.line0 + t.lines; ++l) {
                if (posts[l] == dted::kVoidElevation) return true;
            }
        }
        return false;
    }

    // The pixels the tile's posts lie among, before the kernel's reach; the
    // posts' places are worked out here where they are not linear.
    PixelBox placeTile(const Tile& t) {
        double left = std::numeric_limits<double>::max(), right = -left, top = left, bottom = -left;
        const auto widen = [&](double x, double y) {
            if (std::isnan(x) || std::isnan(y)) return;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        };
        if (placement_) {
            for (const int l : {t.line0, t.line0 + t.lines - 1}) {
                for (const int p : {t.point0, t.point0 + t.points - 1}) widen(placement_->x(l, p), placement_->y(l, p));
            }
        } else {
            const std::size_t n = static_cast<std::size_t>(t.lines) * t.points;
            x_.resize(n);
            y_.resize(n);
            for (int p = 0; p < t.points; ++p) {
                source_.postPositions(grid_, t.point0 + p, t.line0, t.lines, &x_[p * std::size_t(t.lines)],
                                      &y_[p * std::size_t(t.lines)]);
            }
            // A post without a place has NaN for both, which each comparison
            // below passes over: no branch per post.
            for (std::size_t i = 0; i < n; ++i) {
                left = x_[i] < left ? x_[i] : left;
                right = x_[i] > right ? x_[i] : right;
                top = y_[i] < top ? y_[i] : top;
                bottom = y_[i] > bottom ? y_[i] : bottom;
            }
        }
        if (left > right) return {0, 0, 0, 0};
        return {static_cast<long long>(std::floor(left)), static_cast<long long>(std::ceil(right)) + 1,
                static_cast<long long>(std::floor(top)), static_cast<long long>(std::ceil(bottom)) + 1};
    }

    bool fillTile(const Tile& t, files::Result& failure) {
        if (!anyVoid(t)) return true;
        const PixelBox placed = placeTile(t);
        if (placed.empty()) return true;
        // Posts that all lie on pixel centres take those pixels alone: the
        // kernel's reach would only read (and, in a tile set, open) the
        // neighbouring tiles for nothing.
        const int reach = source_.windowsAgree() && aligned(t) ? 0 : reach_;
        const PixelBox box = clipped({placed.x0 - reach, placed.x1 + reach, placed.y0 - reach, placed.y1 + reach});
        if (box.empty()) return true;
        if (box.pixels() > kMostWindowPixels && static_cast<std::size_t>(t.lines) * t.points > 1) {
            const bool splitLines = t.lines > 1 && (t.lines >= t.points || t.points == 1);
            const Tile first = splitLines ? Tile{t.line0, t.lines / 2, t.point0, t.points}
                                          : Tile{t.line0, t.lines, t.point0, t.points / 2};
            const Tile second = splitLines
                                    ? Tile{t.line0 + first.lines, t.lines - first.lines, t.point0, t.points}
                                    : Tile{t.line0, t.lines, t.point0 + first.points, t.points - first.points};
            return fillTile(first, failure) && fillTile(second, failure);
        }
        // Only Average's footprint makes one post's window this large.
        if (box.pixels() > kMostWindowPixels) return fillWidePost(t, failure);
        SourceWindow window;
        if (!read(box, window, failure)) return false;
        rowX_.resize(static_cast<std::size_t>(t.lines));
        rowY_.resize(static_cast<std::size_t>(t.lines));
        for (int p = 0; p < t.points; ++p) {
            const int point = t.point0 + p;
            if (const auto aligned = shift_ ? std::nullopt : alignedRow(t, point)) {
                if (!copyRow(window, t, point, *aligned, failure)) return false;
                continue;
            }
            if (placement_) {
                for (int l = 0; l < t.lines; ++l) {
                    rowX_[l] = placement_->x(t.line0 + l, point);
                    rowY_[l] = placement_->y(t.line0 + l, point);
                }
            }
            const std::size_t placed = static_cast<std::size_t>(p) * t.lines;
            const double* xs = placement_ ? rowX_.data() : x_.data() + placed;
            const double* ys = placement_ ? rowY_.data() : y_.data() + placed;
            if (!fillRow(window, t, point, xs, ys, failure)) return false;
        }
        return true;
    }

    PixelBox clipped(const PixelBox& box) const {
        return {std::max<long long>(0, box.x0), std::min<long long>(source_.width(), box.x1),
                std::max<long long>(0, box.y0), std::min<long long>(source_.height(), box.y1)};
    }

    // The source's pixels in `box` into pixels_, seen through `window`.
    bool read(const PixelBox& box, SourceWindow& window, files::Result& failure) {
        std::string error;
        if (!source_.read(int(box.x0), int(box.y0), int(box.x1 - box.x0), int(box.y1 - box.y0), pixels_, error)) {
            failure = files::Result::failure("Source could not be read", error);
            return false;
        }
        window = {pixels_.data(), int(box.x0), int(box.y0), int(box.x1 - box.x0), int(box.y1 - box.y0)};
        return true;
    }

    // A post whose footprint alone holds more pixels than a window may (a
    // source many times finer than the cell): its nearest pixel read first,
    // as sampleHeight finds it, then the footprint read and summed a band of
    // rows at a time, so that a worker's memory stays bounded whatever the
    // footprint; the height is the one a window holding it all would give.
    bool fillWidePost(const Tile& t, files::Result& failure) {
        const double x = placement_ ? placement_->x(t.line0, t.point0) : x_[0];
        const double y = placement_ ? placement_->y(t.line0, t.point0) : y_[0];
        if (std::isnan(x) || std::isnan(y)) return true;
        const long long column = static_cast<long long>(std::floor(x)), row = static_cast<long long>(std::floor(y));
        const PixelBox around = clipped({column - 1, column + 3, row - 1, row + 3});
        if (around.empty()) return true;
        SourceWindow window;
        if (!read(around, window, failure)) return false;
        double height = sampleHeight(window, x, y, Resampling::Nearest, footprint_);
        if (!std::isnan(height) && !onPixelCentre(x, y)) {
            AverageSums sums;
            if (!addFootprint(x, y, sums, failure)) return false;
            if (!std::isnan(sums.height())) height = sums.height();
        }
        return storeHeights(t, t.point0, &height, failure);
    }

    bool addFootprint(double x, double y, AverageSums& sums, files::Result& failure) {
        return forEachBand(clipped(footprintPixels(x, y, footprint_)), kMostWindowPixels, [&](const PixelBox& band) {
            SourceWindow window;
            if (!read(band, window, failure)) return false;
            addToAverage(window, x, y, footprint_, sums);
            return true;
        });
    }

    bool aligned(const Tile& t) const {
        if (shift_) return false;
        for (int p = t.point0; p < t.point0 + t.points; ++p) {
            if (!alignedRow(t, p)) return false;
        }
        return true;
    }

    // A row whose posts all lie on pixel centres, a whole number of pixels
    // apart (an aligned source, or one finer by a whole factor): each post
    // takes its pixel's height as the test of each post would find, without
    // the test.
    std::optional<AlignedRow> alignedRow(const Tile& t, int point) const {
        if (!placement_) return std::nullopt;
        const double x = placement_->x(t.line0, point);
        const double y = placement_->y(t.line0, point);
        const AlignedRow aligned{nearestWhole(x), nearestWhole(placement_->xPerLine), nearestWhole(y)};
        const double span = t.lines - 1;
        if (aligned.step < 1 ||
            std::abs(x - aligned.column) + std::abs(placement_->xPerLine - aligned.step) * span >= kOnCentre ||
            std::abs(y - aligned.row) + std::abs(placement_->yPerLine) * span >= kOnCentre) {
            return std::nullopt;
        }
        return aligned;
    }

    bool copyRow(const SourceWindow& window, const Tile& t, int point, const AlignedRow& aligned,
                 files::Result& failure) {
        if (aligned.row < window.y0 || aligned.row >= window.y0 + window.height) return true;
        // The lines whose pixels lie within the window.
        const long first = std::max(0L, ceilDivision(window.x0 - aligned.column, aligned.step));
        const long last = std::min<long>(t.lines, ceilDivision(window.x0 + window.width - aligned.column, aligned.step));
        const float* pixels =
            window.heights + static_cast<long>(aligned.row - window.y0) * window.width + (aligned.column - window.x0);
        short* posts = row(point) + t.line0;
        // Without branches, so that the compiler can do several posts at once;
        // a row with a height no cell can hold is gone through post by post
        // to name the first void one that would take it.
        bool holdableRow = true;
        for (long l = first; l < last; ++l) {
            const float height = pixels[aligned.step * l];
            holdableRow &= std::isnan(height) | ((height > kLowest - 0.5f) & (height < kHighest + 0.5f));
        }
        if (!holdableRow) return copyRowPostByPost(pixels, t, point, aligned.step, first, last, failure);
        for (long l = first; l < last; ++l) {
            const float height = pixels[aligned.step * l];
            const bool takes = posts[l] == dted::kVoidElevation && !std::isnan(height);
            const short made = static_cast<short>(nearestWhole(takes ? height : 0.0f));
            posts[l] = takes ? made : posts[l];
        }
        return true;
    }

    bool copyRowPostByPost(const float* pixels, const Tile& t, int point, long step, long first, long last,
                           files::Result& failure) {
        short* posts = row(point) + t.line0;
        for (long l = first; l < last; ++l) {
            const float height = pixels[step * l];
            if (posts[l] != dted::kVoidElevation || std::isnan(height)) continue;
            if (!holdable(height, t.line0 + static_cast<int>(l), point, failure)) return false;
            posts[l] = static_cast<short>(nearestWhole(height));
        }
        return true;
    }

    // The posts of one row from the places given, which are NaN where the
    // post has none; tested and rounded as copyRow does.
    bool fillRow(const SourceWindow& window, const Tile& t, int point, const double* xs, const double* ys,
                 files::Result& failure) {
        rowHeights_.resize(static_cast<std::size_t>(t.lines));
        sampleRow(window, xs, ys, t.lines, method_, footprint_, rowHeights_.data());
        return storeHeights(t, point, rowHeights_.data(), failure);
    }

    // The heights sampled for the posts of one row of the tile, NaN where
    // void, taken to EGM96 where they are not above it, tested and rounded
    // into the posts still void.
    bool storeHeights(const Tile& t, int point, double* heights, files::Result& failure) {
        short* posts = row(point) + t.line0;
        if (shift_) {
            for (int l = 0; l < t.lines; ++l) heights[l] += shift_->at(t.line0 + l, point);
        }
        if (!holdableHeights(heights, t.lines)) {
            for (int l = 0; l < t.lines; ++l) {
                if (posts[l] != dted::kVoidElevation || std::isnan(heights[l])) continue;
                if (!holdable(heights[l], t.line0 + l, point, failure)) return false;
                posts[l] = static_cast<short>(nearestWhole(heights[l]));
            }
        }
        takeHeights(heights, t.lines, posts);
        return true;
    }

    bool holdable(double height, int line, int point, files::Result& failure) const {
        if (height > kLowest - 0.5 && height < kHighest + 0.5) return true;
        char value[32];
        std::snprintf(value, sizeof value, "%.1f m", height);
        std::string detail = source_.path() + ": " + value + " at " + postName(grid_, line, point);
        if (height < 0) {
            detail += "; if the source marks missing data with it, declare it with --source-nodata";
            failure = files::Result::failure("Source height below -12000 m, which DTED readers take for another height",
                                             detail);
        } else {
            failure = files::Result::failure("Source height cannot be held by a DTED cell", detail);
        }
        return false;
    }

    const GdalSource& source_;
    const CellGrid& grid_;
    Resampling method_;
    const HeightShift* shift_;
    CellHeights& heights_;
    std::optional<LinearPlacement> placement_;
    Footprint footprint_;
    int reach_ = 1;
    std::vector<float> pixels_;
    std::vector<double> x_, y_;  // places of a tile's posts, point after point, when not linear
    std::vector<double> rowX_, rowY_;  // of one row's, when linear
    std::vector<double> rowHeights_;
};

std::unique_ptr<GdalSource> openGroup(const SourceGroup& group, const SourceReading& reading, files::Result& failure) {
    SourceRefusal refusal;
    auto source = group.size() == 1 ? GdalSource::open(group.front(), reading, refusal)
                                    : GdalSource::mosaic(group, reading, refusal);
    if (!source) failure = files::Result::failure(refusal.message, refusal.detail);
    return source;
}

batch::CellReport failed(const files::Result& result) {
    return {false, result.message + "\n" + batch::escapedForTerminal(result.detail)};
}

struct DataCount {
    std::size_t posts = 0;
    bool inside = false;   // a post off the cell's edges holds data
    std::size_t high = 0;  // posts above kHighestPlausible
};

DataCount countData(const CellGrid& grid, const CellHeights& heights) {
    DataCount count;
    for (int p = 0; p < grid.points; ++p) {
        const short* posts = &heights[static_cast<std::size_t>(p) * grid.lines];
        std::size_t inside = 0;
        std::size_t high = 0;
        for (int l = 1; l < grid.lines - 1; ++l) {
            inside += posts[l] != dted::kVoidElevation;
            high += posts[l] > kHighestPlausible;
        }
        count.high += high + (posts[0] > kHighestPlausible) + (posts[grid.lines - 1] > kHighestPlausible);
        const std::size_t edges = (posts[0] != dted::kVoidElevation) + (posts[grid.lines - 1] != dted::kVoidElevation);
        count.posts += inside + edges;
        if (p > 0 && p < grid.points - 1 && inside > 0) count.inside = true;
    }
    return count;
}

// The edges of a cell whose every post is void, "south and east", while
// posts inside hold data: the mark of a tile set whose tiles each hold their
// north and west edges, made without the neighbours that hold the others.
std::string voidEdges(const CellGrid& grid, const CellHeights& heights) {
    const auto post = [&](int line, int point) {
        return heights[static_cast<std::size_t>(point) * grid.lines + line] == dted::kVoidElevation;
    };
    bool south = true, north = true, west = true, east = true;
    for (int l = 0; l < grid.lines; ++l) {
        south &= post(l, 0);
        north &= post(l, grid.points - 1);
    }
    for (int p = 0; p < grid.points; ++p) {
        west &= post(0, p);
        east &= post(grid.lines - 1, p);
    }
    std::vector<std::string> sides;
    for (const auto& [isVoid, name] : {std::pair{north, "north"}, {south, "south"}, {west, "west"}, {east, "east"}}) {
        if (isVoid) sides.push_back(name);
    }
    std::string text;
    for (std::size_t i = 0; i < sides.size(); ++i)
        text += (i == 0 ? "" : i + 1 == sides.size() ? " and " : ", ") + sides[i];
    return text;
}

files::Result writeCell(const CellGrid& grid, const CellHeights& heights, int partialCell, const std::string& output,
                        const MakeSettings& settings) {
    dted::MadeCellHeader header;
    header.level = grid.level;
    header.south = grid.cell.south;
    header.west = grid.cell.west;
    header.lines = grid.lines;
    header.points = grid.points;
    header.lonIntervalTenths = grid.lonIntervalTenths;
    header.latIntervalTenths = grid.latIntervalTenths;
    header.producer = settings.producer;
    header.edition = settings.edition;
    header.verticalDatum = settings.verticalDatum;
    header.compilationDate = settings.compilationDate;
    header.partialCell = partialCell;
    header.producerValues = settings.producerValues;
    unsigned char headerBytes[dted::kHeaderLength];
    dted::writeMadeCellHeader(header, headerBytes);

    files::SafeWriter out(
        output, {settings.force ? files::ReplacePolicy::Replace : files::ReplacePolicy::KeepExisting, settings.sync});
    if (files::Result opened = out.open(); !opened.ok) return opened;
    const std::size_t length = dted::recordLength(static_cast<std::size_t>(grid.points));
    out.reserve(dted::kHeaderLength + std::uint64_t{length} * static_cast<std::uint64_t>(grid.lines));
    const dted::ByteSink sink = [&out](const unsigned char* bytes, std::size_t n) { return out.append(bytes, n); };
    dted::RecordStream stream(sink);
    std::copy(headerBytes, headerBytes + sizeof headerBytes, stream.next(sizeof headerBytes));
    // Lines are gathered a block at a time from the rows of posts, so that
    // each cache line of a row is read once.
    std::vector<short> block(static_cast<std::size_t>(kLinesPerBlock) * grid.points);
    for (int line0 = 0; line0 < grid.lines && stream.ok(); line0 += kLinesPerBlock) {
        const int lines = std::min(kLinesPerBlock, grid.lines - line0);
        for (int p = 0; p < grid.points; ++p) {
            const short* posts = &heights[static_cast<std::size_t>(p) * grid.lines + line0];
            if (p + kPrefetchRows < grid.points) __builtin_prefetch(posts + static_cast<std::size_t>(kPrefetchRows) * grid.lines);
            for (int l = 0; l < lines; ++l) block[static_cast<std::size_t>(l) * grid.points + p] = posts[l];
        }
        for (int l = 0; l < lines && stream.ok(); ++l) {
            dted::writeMadeRecord(line0 + l, &block[static_cast<std::size_t>(l) * grid.points], grid.points,
                                  stream.next(length));
        }
    }
    if (files::Result sent = stream.finish(); !sent.ok) return sent;
    return out.publish();
}

}  // namespace

batch::CellReport makeCell(CellId cell, const std::vector<SourceGroup>& groups, const std::string& output,
                           const MakeSettings& settings) {
    if (!settings.force && batch::outputExists(output))
        return {false, std::string(files::text::kOutputExists) + "\n" + batch::escapedForTerminal(output)};
    const CellGrid grid = cellGrid(settings.level, cell);
    CellHeights heights(static_cast<std::size_t>(grid.lines) * grid.points, dted::kVoidElevation);
    for (const auto& group : groups) {
        files::Result failure;
        auto source = openGroup(group, settings.reading, failure);
        if (!source) return failed(failure);
        HeightShift shift;
        const auto operation = settings.heightOperations.find(group.front());
        const bool shifted = operation != settings.heightOperations.end();
        std::string error;
        if (shifted && !shift.prepare(operation->second, grid, error))
            return failed(
                files::Result::failure("Source heights cannot be taken to EGM96", group.front() + ": " + error));
        if (!CellFiller(*source, grid, settings.resampling, shifted ? &shift : nullptr, heights).fill(failure))
            return failed(failure);
    }
    const DataCount data = countData(grid, heights);
    if (!data.inside) {
        batch::CellReport empty{false, "No data inside the cell; not made\n" + batch::escapedForTerminal(output)};
        empty.empty = true;
        return empty;
    }
    if (const files::Result made = batch::makeOutputFolder(output); !made.ok) return failed(made);
    const int partial = dted::partialCellIndicator(data.posts, heights.size());
    const files::Result written = writeCell(grid, heights, partial, output, settings);
    if (!written.ok) return failed(written);
    std::vector<std::string> warnings;
    if (const std::string edges = voidEdges(grid, heights); !edges.empty()) {
        warnings.push_back("every post on the " + edges +
                           " edge void: no source given reaches it (tiles that hold only their north and west edges "
                           "need their neighbours given too)");
    }
    if (data.high > 0) {
        warnings.push_back(std::to_string(data.high) + " posts above " + std::to_string(kHighestPlausible) +
                           " m, higher than any mountain, written as they are; check the source's unit and nodata");
    }
    batch::CellReport report{true, std::string(dted::text::kWritten) + "\n" + batch::escapedForTerminal(output)};
    if (!warnings.empty()) {
        report.warned = true;
        std::string text;
        for (const auto& warning : warnings) text += (text.empty() ? "" : "; ") + warning;
        report.text = text + "\n" + batch::escapedForTerminal(output);
    }
    return report;
}

}  // namespace make
