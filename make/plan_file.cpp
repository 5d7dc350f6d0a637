/*
 * Turns a run's plan into JSON Lines and back. On writing, one helper builds the text for each
 * kind of line, and writePlan gathers that text into large pieces for the safe writer, publishing
 * only at the end. On reading, readPlan parses one line at a time and hands it to a PlanLines,
 * which fills the caller's plan directly and tells from the header's counts which kind of line
 * must come next. The line builders and the checks in PlanLines mirror each other, so a field
 * changed in one has to change in the other.
 */
#include "make/plan_file.h"

#include <cmath>
#include <cstdio>

#include "batch/json_text.h"
#include "batch/json_value.h"
#include "files/line_reader.h"
#include "files/messages.h"
#include "files/safe_writer.h"
#include "make/shard_journal.h"

namespace make {

namespace {

// The reader takes this number and no other, so a change of format that it would misread needs a
// new one here.
constexpr int kPlanVersion = 1;
// A line holds one source's path and height operation, or one cell's
// sources: a few thousand bytes; far more is no plan of ours.
constexpr std::size_t kLongestLine = 4 * 1024 * 1024;
// A double holds 2^40 exactly, as it does 2^50, the largest bound built from it below; whole()
// compares in doubles and relies on that.
constexpr long long kMostCount = 1LL << 40;

// Seventeen significant digits are enough to tell any double from its neighbours; fewer could
// shift a footprint's edge between planning and the shards.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The counts come from the lists being written, not from plan.allCells. The digest is not written
// either: the reader works it out again from the cells.
std::string headerLine(const RunPlan& plan) {
    std::string line = "{\"harlune_plan\":" + std::to_string(kPlanVersion) + ",\"options\":[";
    for (std::size_t i = 0; i < plan.options.size(); ++i) line += (i ? "," : "") + batch::jsonString(plan.options[i]);
    line += "],\"level\":" + std::to_string(plan.level) +
            ",\"compilation_date\":" + batch::jsonString(plan.compilationDate) +
            ",\"vertical_datum\":" + batch::jsonString(plan.verticalDatum) +
            ",\"unnamed_datums\":" + std::to_string(plan.unnamedDatums) +
            ",\"sources\":" + std::to_string(plan.sources.size()) + ",\"cells\":" + std::to_string(plan.cells.size()) +
            "}\n";
    return line;
}

// The index repeats what the line's place already says, which lets the reader notice a lost or
// moved line. The path goes through jsonName, not jsonString, because a file name need not be
// UTF-8; name() undoes it.
std::string sourceLine(std::size_t index, const PlanSource& source) {
    const Bounds& box = source.footprint;
    return "{\"source\":" + std::to_string(index) + "," + batch::jsonName("path", source.path) +
           ",\"size\":" + std::to_string(source.size) + ",\"modified\":" + std::to_string(source.modified) +
           ",\"footprint\":[" + number(box.west) + "," + number(box.south) + "," + number(box.east) + "," +
           number(box.north) + "],\"spacing\":" + number(source.spacingArcSeconds) +
           ",\"height_operation\":" + batch::jsonString(source.heightOperation) + "}\n";
}

// A cell without groups gets an empty list, which reads back well. A group that is itself empty
// would be written too, but cell() refuses it.
std::string cellLine(const PlanCell& cell, int level) {
    std::string line = "{\"cell\":" + batch::jsonString(cellPath(cell.cell, level)) +
                       ",\"south\":" + std::to_string(cell.cell.south) + ",\"west\":" + std::to_string(cell.cell.west) +
                       ",\"sources\":[";
    for (std::size_t g = 0; g < cell.groups.size(); ++g) {
        line += g ? ",[" : "[";
        for (std::size_t i = 0; i < cell.groups[g].size(); ++i)
            line += (i ? "," : "") + std::to_string(cell.groups[g][i]);
        line += "]";
    }
    return line + "]}\n";
}

// What a plan read back must hold, checked as each line comes.
class PlanLines {
public:
    // Keeps a reference to the plan, which must outlive this object and start out empty, since the
    // size of plan.sources serves as the number read so far. `shards` must be at least 1: cell()
    // divides by it.
    PlanLines(int shard, int shards, RunPlan& plan) : shard_(shard), shards_(shards), plan_(plan) {}

    // Why the line does not follow those before it; empty when it does.
    std::string take(const batch::JsonValue& line) {
        if (!headerRead_) return header(line);
        if (plan_.sources.size() < sourceCount_) return source(line);
        if (cellsRead_ < plan_.allCells) return cell(line);
        return "a line after the last cell";
    }

    // take() cannot notice lines that never came, so this has to be asked after the last one.
    // Cells are counted by cellsRead_, as plan_.cells holds just this shard's.
    std::string finish() const {
        if (!headerRead_) return "the file is empty";
        if (plan_.sources.size() < sourceCount_ || cellsRead_ < plan_.allCells)
            return "the plan ends before its last " +
                   std::string(plan_.sources.size() < sourceCount_ ? "source" : "cell");
        return "";
    }

    std::string digest() const { return digest_.hex(); }

private:
    // The range is tested before the cast, because converting a double too large for a long long
    // is undefined. NaN fails the floor test, being unequal to itself, and infinity fails a bound.
    // On refusal `out` is left as it was.
    static bool whole(const batch::JsonValue* value, long long least, long long most, long long& out) {
        if (!value || value->kind != batch::JsonValue::Kind::Number || std::floor(value->number) != value->number ||
            value->number < double(least) || value->number > double(most))
            return false;
        out = static_cast<long long>(value->number);
        return true;
    }

    static bool text(const batch::JsonValue* value, std::string& out) {
        if (!value || value->kind != batch::JsonValue::Kind::String) return false;
        out = value->text;
        return true;
    }

    static bool finite(const batch::JsonValue* value, double& out) {
        if (!value || value->kind != batch::JsonValue::Kind::Number || !std::isfinite(value->number)) return false;
        out = value->number;
        return true;
    }

    // A name written with jsonName: its bytes from "KEY_bytes" where they are
    // not UTF-8.
    static bool name(const batch::JsonValue& line, const std::string& key, std::string& out) {
        if (!text(line.member(key), out)) return false;
        const batch::JsonValue* bytes = line.member(key + "_bytes");
        if (!bytes) return true;
        if (bytes->kind != batch::JsonValue::Kind::String || bytes->text.size() % 2 != 0) return false;
        // The bytes replace the text taken above, two hex digits for each: "66e9" becomes the two
        // bytes 0x66 and 0xE9.
        out.clear();
        for (std::size_t i = 0; i < bytes->text.size(); i += 2) {
            unsigned value = 0;
            if (std::sscanf(bytes->text.substr(i, 2).c_str(), "%2x", &value) != 1) return false;
            out += static_cast<char>(value);
        }
        return true;
    }

    std::string header(const batch::JsonValue& line) {
        long long version = 0, level = 0, unnamed = 0, sources = 0, cells = 0;
        if (!whole(line.member("harlune_plan"), 0, kMostCount, version)) return "the first line is no plan's";
        // Settled before the other fields are looked at, so that a plan laid out differently is
        // reported as another version and not as one lacking a field.
        if (version != kPlanVersion) return "a plan of another version (" + std::to_string(version) + ")";
        const batch::JsonValue* options = line.member("options");
        if (!options || options->kind != batch::JsonValue::Kind::Array) return "the plan has no list of options";
        for (const auto& option : options->items) {
            plan_.options.emplace_back();
            if (!text(&option, plan_.options.back())) return "an option that is not a string";
        }
        if (!whole(line.member("level"), 0, 2, level)) return "no level from 0 to 2";
        if (!text(line.member("compilation_date"), plan_.compilationDate) || plan_.compilationDate.size() != 4)
            return "no compilation date of four digits";
        if (!text(line.member("vertical_datum"), plan_.verticalDatum) ||
            (plan_.verticalDatum != "MSL" && plan_.verticalDatum != "E96" && plan_.verticalDatum != "E08"))
            return "no vertical datum of MSL, E96 or E08";
        if (!whole(line.member("unnamed_datums"), 0, kMostCount, unnamed) ||
            !whole(line.member("sources"), 0, kMostCount, sources) ||
            !whole(line.member("cells"), 0, kMostCount, cells))
            return "no count of sources, of cells or of sources naming no vertical datum";
        plan_.level = static_cast<int>(level);
        plan_.unnamedDatums = static_cast<std::size_t>(unnamed);
        plan_.allCells = static_cast<std::size_t>(cells);
        sourceCount_ = static_cast<std::size_t>(sources);
        // Set last, once both counts are in place, because take() goes by them from the next line
        // on.
        headerRead_ = true;
        return "";
    }

    std::string source(const batch::JsonValue& line) {
        long long index = -1;
        // Cells name their sources by index, so an index must equal the source's position in the
        // vector: after sources 0 and 1, only 2 is taken.
        if (!whole(line.member("source"), 0, kMostCount, index) || std::size_t(index) != plan_.sources.size())
            return "expected source " + std::to_string(plan_.sources.size());
        PlanSource source;
        const batch::JsonValue* footprint = line.member("footprint");
        // A size of -1 and times before 1970 pass. The footprint is read by position, in the order
        // sourceLine writes it.
        if (!name(line, "path", source.path) || source.path.empty() ||
            !whole(line.member("size"), -1, kMostCount * 1024, source.size) ||
            !whole(line.member("modified"), -kMostCount, kMostCount, source.modified) ||
            !finite(line.member("spacing"), source.spacingArcSeconds) ||
            !text(line.member("height_operation"), source.heightOperation) || !footprint ||
            footprint->items.size() != 4 || !finite(&footprint->items[0], source.footprint.west) ||
            !finite(&footprint->items[1], source.footprint.south) ||
            !finite(&footprint->items[2], source.footprint.east) ||
            !finite(&footprint->items[3], source.footprint.north))
            return "source " + std::to_string(index) + " lacks its path, size, time, footprint, spacing or operation";
        plan_.sources.push_back(std::move(source));
        return "";
    }

    std::string cell(const batch::JsonValue& line) {
        long long south = 0, west = 0;
        // The written cell name is not read: the path is built again from these two edges and the
        // plan's level.
        if (!whole(line.member("south"), -90, 89, south) || !whole(line.member("west"), -180, 179, west))
            return "a cell without its south and west edges in whole degrees";
        const CellId id{static_cast<int>(south), static_cast<int>(west)};
        // The order is strict, so a cell listed twice is refused as well. previous_ means nothing
        // until one cell has been read, hence the test of the count.
        if (cellsRead_ > 0 && !(previous_ < id)) return "cells out of their sorted order";
        previous_ = id;
        // Added before the shard is considered, so that all shards of one plan arrive at the same
        // digest.
        digest_.add(cellPath(id, plan_.level));
        // The place counts from 0, so this must come before the increment. With 3 shards, shard 1
        // keeps the cells at places 1, 4, 7 and so on.
        const bool ours = cellsRead_ % static_cast<std::size_t>(shards_) == static_cast<std::size_t>(shard_);
        ++cellsRead_;
        const batch::JsonValue* groups = line.member("sources");
        if (!groups || groups->kind != batch::JsonValue::Kind::Array) return "a cell without its list of sources";
        PlanCell cell{id, {}};
        for (const auto& group : groups->items) {
            if (group.kind != batch::JsonValue::Kind::Array || group.items.empty())
                return "a cell's group of sources that is no list of sources";
            cell.groups.emplace_back();
            for (const auto& item : group.items) {
                long long index = 0;
                // In a plan without sources the upper bound is -1, below the lower one, so any
                // index is refused.
                if (!whole(&item, 0, static_cast<long long>(plan_.sources.size()) - 1, index))
                    return "a cell naming a source the plan does not hold";
                cell.groups.back().push_back(static_cast<std::size_t>(index));
            }
        }
        // Cells of other shards are dropped only here, after the same checks, so a bad line stops
        // every shard and not just the one it belongs to.
        if (ours) plan_.cells.push_back(std::move(cell));
        return "";
    }

    int shard_;
    int shards_;
    RunPlan& plan_;
    bool headerRead_ = false;
    std::size_t sourceCount_ = 0;
    std::size_t cellsRead_ = 0;
    CellId previous_;
    CellsDigest digest_;
};

}  // namespace

files::Result writePlan(const std::string& path, const RunPlan& plan, bool replace) {
    files::SafeWriter writer(path, {replace ? files::ReplacePolicy::Replace : files::ReplacePolicy::KeepExisting});
    if (files::Result opened = writer.open(); !opened.ok) return opened;
    std::string text = headerLine(plan);
    // Passes the text on once it reaches 1 MiB, so that a long plan costs neither a write for each
    // line nor memory for the whole file. `always` sends what is left, whatever its size.
    const auto flush = [&](bool always) {
        if (!always && text.size() < 1024 * 1024) return files::Result::success();
        files::Result written = writer.append(reinterpret_cast<const unsigned char*>(text.data()), text.size());
        text.clear();
        return written;
    };
    for (std::size_t i = 0; i < plan.sources.size(); ++i) {
        text += sourceLine(i, plan.sources[i]);
        if (files::Result written = flush(false); !written.ok) return written;
    }
    for (const auto& cell : plan.cells) {
        text += cellLine(cell, plan.level);
        if (files::Result written = flush(false); !written.ok) return written;
    }
    if (files::Result written = flush(true); !written.ok) return written;
    // Reached only when every append succeeded; the returns above leave without publishing.
    return writer.publish();
}

files::Result readPlan(const std::string& path, int shard, int shards, RunPlan& plan) {
    // Clears whatever the caller passed in. The plan is filled as lines come, so after a failure
    // it may hold part of one and must not be used.
    plan = RunPlan{};
    files::LineReader reader(kLongestLine);
    if (files::Result opened = reader.open(path); !opened.ok) return opened;
    PlanLines lines(shard, shards, plan);
    std::string line;
    bool wholeLine = true;
    files::Result failure;
    for (std::size_t number = 1; reader.next(line, wholeLine, failure); ++number) {
        batch::JsonValue value;
        std::string why;
        if (!wholeLine) {
            why = "the last line is cut short";
        } else if (!batch::readJson(line, value, why)) {
            why = "not JSON: " + why;
        } else if (value.kind != batch::JsonValue::Kind::Object) {
            why = "not a JSON object";
        } else {
            why = lines.take(value);
        }
        if (!why.empty())
            return files::Result::failure("Plan cannot be used",
                                          path + ": line " + std::to_string(number) + ": " + why);
    }
    // The loop ends both at the end of the file and on a read error. The error is looked at first,
    // or finish() could report it as a plan that ends early.
    if (!failure.ok) return failure;
    if (const std::string why = lines.finish(); !why.empty())
        return files::Result::failure("Plan cannot be used", path + ": " + why);
    plan.allCellsDigest = lines.digest();
    return files::Result::success();
}

}  // namespace make
