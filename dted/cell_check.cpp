/*
 * Checks a cell while its bytes stream through, then compares the edges of neighbouring cells.
 * feed cuts the stream into pieces whose size depends on the stage: tape labels, the header, data
 * records, then a rest that is merely counted. The header's two counts fix the record length, so
 * no record can be taken before them. Record breaches, void counts and edge posts pile up in the
 * members until finish joins them with the header's findings. Call finish once, after the last
 * feed, since it moves the result out; checkSeams then works on the finished results of many
 * cells.
 */
#include "dted/cell_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>

#include "dted/byte_order.h"
#include "dted/digit_field.h"
#include "dted/dted_levels.h"
#include "dted/header_shape.h"
#include "dted/record_check.h"
#include "dted/wide_codec.h"

namespace dted {

namespace {

// Heights no land or sea floor reaches; beyond them a post was most likely
// written wrong.
constexpr int kLowestHeight = -12000;
constexpr int kHighestHeight = 9000;

// Rounds to two decimals, so a tiny share such as 0.004 reads "0.00 %" even though voids were
// found.
std::string percent(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f %%", value);
    return text;
}

}  // namespace

int CellCheck::errors() const {
    return static_cast<int>(
        std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.isError(); }));
}

int CellCheck::warnings() const { return static_cast<int>(findings.size()) - errors(); }

CellChecker::CellChecker(std::string path, CheckLimits limits) : path_(std::move(path)), limits_(limits) {}

// Rest wants 0 bytes, which would keep feed's loop from advancing; that is why feed tests for Rest
// before it asks.
std::size_t CellChecker::wanted() const {
    switch (stage_) {
        case Stage::Labels:
            return kTapeLabelLength;
        case Stage::Header:
            return kHeaderLength;
        case Stage::Records:
            return recordLength_;
        default:
            return 0;
    }
}

void CellChecker::feed(const unsigned char* bytes, std::size_t length) {
    // Counts bytes past the last record too, because finish derives the length of the data area
    // from this total.
    fileBytes_ += length;
    while (length > 0 && stage_ != Stage::Rest) {
        const std::size_t want = wanted();
        // A record lying whole in the caller's buffer is checked in place, saving a copy; one
        // split between two calls goes through pending_ instead.
        if (pending_.empty() && length >= want && stage_ == Stage::Records) {
            take(bytes);
            bytes += want;
            length -= want;
            continue;
        }
        // pending_ is shorter than the wanted piece here, so the subtraction cannot wrap: take
        // empties it after each piece, except when a non-label becomes the start of the longer
        // header.
        const std::size_t part = std::min(length, want - pending_.size());
        pending_.insert(pending_.end(), bytes, bytes + part);
        bytes += part;
        length -= part;
        if (pending_.size() == want) take(pending_.data());
    }
}

void CellChecker::take(const unsigned char* piece) {
    switch (stage_) {
        case Stage::Labels:
            if (isTapeLabel(piece)) {
                ++labels_;
                pending_.clear();
            } else {
                // The bytes were no label, so they are the first of the header. pending_ keeps
                // them, and feed tops it up to the header's length.
                stage_ = Stage::Header;
            }
            return;
        case Stage::Header:
            std::memcpy(header_, piece, kHeaderLength);
            pending_.clear();
            takeHeader();
            return;
        default:
            takeRecord(piece);
            // Cleared only now, because piece may point into pending_ itself.
            pending_.clear();
            return;
    }
}

// Without the record tags and two valid counts the records cannot be cut apart, so the stage goes
// straight to Rest with edges_.lines still 0. finish still runs the header rules on such a cell,
// but gives it no edges.
void CellChecker::takeHeader() {
    const auto text = reinterpret_cast<const char*>(header_);
    const auto lines = parseFourDigits(text + field::cUHLLONCOUNT.offset);
    const auto points = parseFourDigits(text + field::cUHLLATCOUNT.offset);
    if (!hasRecordTags(header_) || !isValidCount(lines) || !isValidCount(points)) {
        stage_ = Stage::Rest;
        return;
    }
    edges_.lines = *lines;
    edges_.points = *points;
    // Counts that fit no level give -1; the records are still checked, but checkSeams passes the
    // cell over.
    edges_.level = levelOfCounts(*lines, *points).value_or(-1);
    recordLength_ = recordLength(static_cast<std::size_t>(*points));
    // Sized ahead because takeRecord writes these posts by record index rather than appending
    // them.
    edges_.south.resize(static_cast<std::size_t>(*lines));
    edges_.north.resize(static_cast<std::size_t>(*lines));
    stage_ = Stage::Records;
}

// Runs before recordsRead_ moves on, so the first record is checked against index 0 and named
// "record 0". One record can give up to five findings, one for each broken field, in the order of
// the table. They wait in recordFindings_ because finish overwrites the result's list with the
// header's findings.
void CellChecker::addRecordFindings(const unsigned char* record) {
    const RecordBreaches breaches = recordBreaches(record, recordLength_, recordsRead_);
    if (!breaches.any()) return;
    const struct {
        unsigned field;
        RuleId rule;
    } rules[] = {{RecordBreaches::kSentinel, RuleId::RecordSentinel},
                 {RecordBreaches::kBlockCount, RuleId::RecordBlockCount},
                 {RecordBreaches::kLongitudeCount, RuleId::RecordLongitudeCount},
                 {RecordBreaches::kLatitudeCount, RuleId::RecordLatitudeCount},
                 {RecordBreaches::kChecksum, RuleId::RecordChecksum}};
    for (const auto& r : rules) {
        if (breaches.fields & r.field) {
            recordFindings_.push_back({r.rule, "record " + std::to_string(recordsRead_), breaches.describe(r.field)});
        }
    }
}

namespace {

struct HeightTally {
    int voids = 0;
    int outside = 0;  // posts beyond the heights land and sea floor reach
    // Of those; with none, bounds that any height passes.
    int lowest = std::numeric_limits<int>::max();
    // These starting values also leave the checker's running extremes unchanged when a record
    // without outside posts is merged in.
    int highest = std::numeric_limits<int>::min();
};

// Which raw words decode beyond the range: a positive word above the
// highest height; a negative one whose magnitude passes the lowest, up to the
// words read as two's complement (see decodeElevation), which are beyond
// while they stay below the lowest height taken from 0x10000.
constexpr unsigned kSignBit = 0x8000;
// Worked out: 32768 + 12000 + 1 = 44769 (0xAEE1), which is -12001 as sign and magnitude. The end
// is 65536 - 12000 = 53536 (0xD120), which is -12000 as two's complement and so back in range. The
// void word 0xFFFF lies past the end and is not counted as outside.
constexpr unsigned kFirstNegativeBeyond = kSignBit - kLowestHeight + 1;
constexpr unsigned kEndNegativeBeyond = 0x10000 + kLowestHeight;
// One span serves both readings only while the change from magnitude to two's complement falls
// before its end. Otherwise a word such as 54000, magnitude 21232, could lie beyond the range and
// go uncounted.
static_assert(kSignBit - kTwosComplementThreshold < kEndNegativeBeyond, "misread words start inside the span");

// This is most of what checking a cell costs. The codec's wide pass gives
// the voids and the extremes of a record at once; only a record whose
// extremes lie beyond the range (or a processor without that pass) is
// counted word by word, on the raw words, free of branches and of stores so
// that the loop vectorises, and decoded for its extremes.
HeightTally tallyHeights(const unsigned char* __restrict words, int points) {
    HeightTally t;
    LineHeights line;
    // Both extremes within the range mean that no post is outside, so the void count is all that
    // needs copying.
    if (lineHeightsWide(words, points, line) && line.low >= kLowestHeight && line.high <= kHighestHeight) {
        t.voids = line.voids;
        return t;
    }
    for (int p = 0; p < points; ++p) {
        const unsigned w = (static_cast<unsigned>(words[2 * p]) << 8) | words[2 * p + 1];
        t.voids += w == 0xFFFF;
        // 9001 is counted by the first pair of comparisons and 0xAEE1 by the second; no word can
        // meet both, so each post adds at most 1.
        t.outside += ((w > static_cast<unsigned>(kHighestHeight)) & (w < kSignBit)) |
                     ((w >= kFirstNegativeBeyond) & (w < kEndNegativeBeyond));
    }
    if (t.outside == 0) return t;
    for (int p = 0; p < points; ++p) {
        const short h = decodeElevation(words[2 * p], words[2 * p + 1]);
        // Voids are passed over before the range is looked at, or their marker could be reported
        // as a height.
        if (h == kVoidElevation || (h >= kLowestHeight && h <= kHighestHeight)) continue;
        t.lowest = std::min(t.lowest, static_cast<int>(h));
        t.highest = std::max(t.highest, static_cast<int>(h));
    }
    return t;
}

std::vector<short> decodedPosts(const unsigned char* words, int points) {
    std::vector<short> posts(static_cast<std::size_t>(points));
    decodeElevations(words, points, posts.data());
    return posts;
}

}  // namespace

// Heights are tallied even from a record that breaks a rule such as the checksum. Whole lines are
// decoded just for the first and last records; the others leave only their two end posts, which
// keeps the memory small.
void CellChecker::takeRecord(const unsigned char* record) {
    addRecordFindings(record);
    const int points = edges_.points;
    const unsigned char* words = record + kElevationOffset;
    const HeightTally t = tallyHeights(words, points);
    posts_ += points;
    voids_ += t.voids;
    outOfRange_ += t.outside;
    lowest_ = std::min(lowest_, t.lowest);
    highest_ = std::max(highest_, t.highest);

    const auto line = static_cast<std::size_t>(recordsRead_);
    edges_.south[line] = decodeElevation(words[0], words[1]);
    // Posts take two bytes each: with 1201 points the northernmost is at bytes 2400 and 2401.
    edges_.north[line] = decodeElevation(words[2 * (points - 1)], words[2 * (points - 1) + 1]);
    if (recordsRead_ == 0) edges_.west = decodedPosts(words, points);
    if (recordsRead_ == edges_.lines - 1) edges_.east = decodedPosts(words, points);
    // After the last promised record, further bytes are no longer read as records.
    if (++recordsRead_ == edges_.lines) stage_ = Stage::Rest;
}

void CellChecker::cellFindings() {
    // Without a single record there are no posts to divide by.
    if (posts_ > 0) {
        const double voidShare = 100.0 * static_cast<double>(voids_) / static_cast<double>(posts_);
        const std::string partial(reinterpret_cast<const char*>(header_) + field::cDSIPARTIALCELL.offset,
                                  field::cDSIPARTIALCELL.width);
        if (partial == "00" && voids_ > 0) {
            result_.findings.push_back(
                {RuleId::PartialCellVoids, fieldPlace(field::cDSIPARTIALCELL, labels_),
                 "\"00\" (complete) with " + std::to_string(voids_) + " void posts (" + percent(voidShare) + ")"});
        }
        // A share equal to the limit passes. One void line in a cell of 1201 by 1201 is 1201 of
        // 1442401 posts, shown as 0.08 %, and breaks a limit of 0.05.
        if (limits_.maxVoidPercent && voidShare > *limits_.maxVoidPercent) {
            result_.findings.push_back({RuleId::VoidShare, "file",
                                        std::to_string(voids_) + (voids_ == 1 ? " void post (" : " void posts (") +
                                            percent(voidShare) + ") where at most " + percent(*limits_.maxVoidPercent) +
                                            " may be"});
        }
    }
    // The two heights describe just the posts beyond the range: posts at -15000 and 9500 give "2
    // posts from -15000 to 9500 m".
    if (outOfRange_ > 0) {
        result_.findings.push_back({RuleId::HeightRange, "file",
                                    std::to_string(outOfRange_) + " posts from " + std::to_string(lowest_) + " to " +
                                        std::to_string(highest_) + " m"});
    }
}

CellCheck CellChecker::finish() {
    result_.path = path_;
    // The header never became whole, so header_ was not filled and no header rule can be run on
    // it.
    if (stage_ == Stage::Labels || stage_ == Stage::Header) {
        result_.findings.push_back({RuleId::FileLength, "file",
                                    "the file ends after " + std::to_string(fileBytes_) +
                                        " bytes, inside its header of " + std::to_string(kHeaderLength)});
        return std::move(result_);
    }
    // Cannot wrap: past the header stage, the labels and the whole header have been counted in
    // fileBytes_.
    const std::uint64_t dataBytes = fileBytes_ - static_cast<std::uint64_t>(labels_) * kTapeLabelLength - kHeaderLength;
    // This assignment replaces the list, so it has to come before the record and cell findings are
    // added.
    result_.findings = checkHeader(header_, {path_, dataBytes, labels_});
    result_.findings.insert(result_.findings.end(), recordFindings_.begin(), recordFindings_.end());
    cellFindings();
    const auto origin = headerOrigin(header_);
    // The test for lines above 0 keeps out a cell with a rejected header, where 0 records of 0
    // would look complete.
    if (origin && edges_.lines > 0 && recordsRead_ == edges_.lines) {
        edges_.origin = *origin;
        result_.edges = std::move(edges_);
    }
    return std::move(result_);
}

namespace {

// differing is the sum of heights, voidHere and voidThere, since compareEdges puts each differing
// pair in exactly one of them.
struct SeamDifference {
    int differing = 0;
    int heights = 0;    // both sides hold a height
    int largest = 0;    // metres, between such heights
    int voidHere = 0;   // void on this side, a height on the other
    int voidThere = 0;  // and the other way round

    // "1201 of 1201 posts differ: 1201 void on this side"; each kind of
    // difference said for itself, so that a void is never read as 0 m.
    std::string text(std::size_t posts) const {
        std::string kinds;
        const auto add = [&kinds](int n, const std::string& what) {
            if (n > 0) kinds += (kinds.empty() ? "" : ", ") + std::to_string(n) + what;
        };
        add(heights,
            (heights == 1 ? " height" : " heights") + std::string(" up to ") + std::to_string(largest) + " m apart");
        add(voidHere, " void on this side");
        add(voidThere, " void on the other");
        return std::to_string(differing) + " of " + std::to_string(posts) + " posts differ: " + kinds;
    }
};

SeamDifference compareEdges(const std::vector<short>& a, const std::vector<short>& b) {
    SeamDifference d;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // Two voids facing each other are equal and count as no difference.
        if (a[i] == b[i]) continue;
        ++d.differing;
        if (a[i] == kVoidElevation) {
            ++d.voidHere;
        } else if (b[i] == kVoidElevation) {
            ++d.voidThere;
        } else {
            ++d.heights;
            // Shorts are widened to int before the subtraction, so even the widest gap cannot
            // overflow.
            d.largest = std::max(d.largest, std::abs(a[i] - b[i]));
        }
    }
    return d;
}

// Longitudes wrap at the antimeridian: the cell east of 179 E is at 180 W.
int eastOf(int longitude) { return longitude == 179 ? -180 : longitude + 1; }

}  // namespace

// Indexes the cells by level and origin, then has each look only east and north, so that a shared
// edge is compared once and not from both sides. The map's order sorts the findings by level,
// latitude and longitude, whatever the order of the input.
std::vector<SeamFinding> checkSeams(const std::vector<CellCheck>& cells) {
    std::vector<SeamFinding> seams;
    using Key = std::tuple<int, int, int>;  // level, latitude, longitude
    std::map<Key, std::size_t> byPlace;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto& e = cells[i].edges;
        if (!e || e->level < 0) continue;
        // When two cells claim the same place, emplace keeps the first; the later one is not
        // compared.
        byPlace.emplace(Key{e->level, e->origin.latitude, e->origin.longitude}, i);
    }
    for (const auto& [key, index] : byPlace) {
        const auto [level, latitude, longitude] = key;
        const CellEdges& here = *cells[index].edges;
        // Each side pairs an edge of this cell with the opposite edge of its neighbour: the cell
        // at 45 N 10 E matches its east edge with the west edge of 45 N 11 E.
        const struct {
            Key neighbour;
            const std::vector<short> CellEdges::*mine;
            const std::vector<short> CellEdges::*theirs;
            const char* edge;
        } sides[] = {{Key{level, latitude, eastOf(longitude)}, &CellEdges::east, &CellEdges::west, "east edge"},
                     {Key{level, latitude + 1, longitude}, &CellEdges::north, &CellEdges::south, "north edge"}};
        for (const auto& side : sides) {
            const auto found = byPlace.find(side.neighbour);
            if (found == byPlace.end()) continue;
            const CellEdges& there = *cells[found->second].edges;
            const auto& mine = here.*(side.mine);
            const auto& theirs = there.*(side.theirs);
            if (mine.size() != theirs.size()) continue;  // a zone boundary: the lines do not meet post for post
            const SeamDifference d = compareEdges(mine, theirs);
            if (d.differing == 0) continue;
            seams.push_back(
                {cells[index].path,
                 cells[found->second].path,
                 {RuleId::Seam, std::string(side.edge) + " with " + cells[found->second].path, d.text(mine.size())}});
        }
    }
    return seams;
}

}  // namespace dted
