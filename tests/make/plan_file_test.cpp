// The plan read back as it was written, shard by shard, and every way a plan
// handed over edited, cut or made up is refused with the line and why.
#include "make/plan_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "batch/json_value.h"
#include "make/cell_grid.h"
#include "test_files.h"

namespace {

using namespace testing_support;

// Three sources and a block of cells, each cell with two groups of indices into plan.sources: {0}
// alone, then {1, 2}. An option holding quotes and a backslash is among the options, so writing
// and reading must escape it and restore it. The tests below count on this layout: three source
// lines after the first line, then one line for each cell.
make::RunPlan samplePlan() {
    make::RunPlan plan;
    plan.options = {"--level", "1", "--handling", "\"quoted\" \\ text"};
    plan.level = 1;
    plan.compilationDate = "2601";
    plan.verticalDatum = "E08";
    plan.unnamedDatums = 2;
    // The second source holds the values easiest to lose on the way: a path with the lone byte
    // 0xE9, which is not UTF-8, a size of -1, a time of 0 and a height operation. The third number
    // of a footprint is its east edge, read back below as 11.5 for the first source.
    plan.sources = {{"a.tif", 100, 1700000000, {10, 45, 11.5, 46}, 1, ""},
                    {"caf\xe9/b.tif", -1, 0, {10.9, 45, 12, 46}, 3, "+proj=pipeline +step +inv"},
                    {"c.tif", 5, 6, {11, 45, 12, 46}, 1, ""}};
    for (const make::CellId& cell : make::cellsMeeting({9, 44, 13, 47})) plan.cells.push_back({cell, {{0}, {1, 2}}});
    // One cell is left without groups, so a cell that no source serves must also survive in the
    // list. This needs at least four cells in the grid.
    plan.cells[3].groups.clear();
    return plan;
}

// Binary mode keeps the bytes as they are on disk, which matters where a test cuts off exactly the
// last one. A file that can't be opened gives an empty string.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PlanFile, ReadsBackWhatItWroteEachShardItsCells) {
    TempDir dir;
    const make::RunPlan written = samplePlan();
    ASSERT_TRUE(make::writePlan(dir / "plan", written, false).ok);
    EXPECT_FALSE(make::writePlan(dir / "plan", written, false).ok) << "an existing plan is kept without leave";
    // A shard that ends up with no cells must still read well and carry the options, sources and
    // totals of the whole plan.
    for (int shards : {1, 2, 5, 40}) {
        std::vector<make::CellId> all;
        for (const auto& cell : written.cells) all.push_back(cell.cell);
        for (int k = 0; k < shards; ++k) {
            make::RunPlan read;
            const files::Result result = make::readPlan(dir / "plan", k, shards, read);
            ASSERT_TRUE(result.ok) << result.text();
            EXPECT_EQ(read.options, written.options);
            EXPECT_EQ(read.level, 1);
            EXPECT_EQ(read.compilationDate, "2601");
            EXPECT_EQ(read.verticalDatum, "E08");
            EXPECT_EQ(read.unnamedDatums, 2u);
            // The count covers the whole plan, not the part this shard was given.
            EXPECT_EQ(read.allCells, written.cells.size());
            ASSERT_EQ(read.sources.size(), 3u);
            EXPECT_EQ(read.sources[1].path, "caf\xe9/b.tif") << "bytes that are not UTF-8 come back";
            EXPECT_EQ(read.sources[1].size, -1);
            EXPECT_EQ(read.sources[1].heightOperation, "+proj=pipeline +step +inv");
            EXPECT_EQ(read.sources[0].footprint.east, 11.5);
            std::vector<make::CellId> cells;
            for (const auto& cell : read.cells) cells.push_back(cell.cell);
            // shardOf applied to the full list in written order is the yardstick, so the reader
            // must choose the same cells and keep their order.
            EXPECT_EQ(cells, make::shardOf(all, k, shards));
            EXPECT_FALSE(read.allCellsDigest.empty());
        }
    }
}

// Each damage: the line to change (0 the first), what it becomes ("" removes it).
TEST(PlanFile, DamagedPlansAreRefusedWithTheLineAndWhy) {
    TempDir dir;
    ASSERT_TRUE(make::writePlan(dir / "plan", samplePlan(), false).ok);
    // Index 0 is the plan's first line, 1 to 3 are the sources 0 to 2, and the cells begin at 4.
    // getline drops the newlines, so they are put back when a damaged plan is joined.
    std::vector<std::string> lines;
    std::istringstream text(readText(dir / "plan"));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    const struct {
        std::size_t line;
        std::string becomes;
        const char* why;
    } cases[] = {
        {0, "", "line 1: the first line is no plan's"},
        {0, R"({"harlune_plan":2})", "another version"},
        {0, "[1,2]", "not a JSON object"},
        {0, R"({"harlune_plan":1,"options":[1],"level":1})", "not a string"},
        {2, "", "expected source 1"},
        {2, R"({"source":1,"path":"b"})", "source 1 lacks"},
        {4, lines[6], "cells out of their sorted order"},
        {4, R"({"cell":"x","south":90,"west":0,"sources":[]})", "without its south and west"},
        {4, R"({"cell":"x","south":45,"west":10,"sources":[[7]]})", "a source the plan does not hold"},
        {4, R"({"cell":"x","south":45,"west":10,"sources":[[0.5]]})", "a source the plan does not hold"},
        {4, R"({"cell":"x","south":45,"west":10,"sources":[1]})", "no list of sources"},
        {4, R"({"cell":"e010/n45.dt1", "south":45})", "without its south and west"},
        {5, std::string(100, '['), "nested too deep"},
        {6, "{\"cell\":\"\x01\"}", "a control character"},
        {7, "{\"a\":1} x", "text after the value"},
    };
    // Each file is built anew from the good lines with a single change, so the refusal can come
    // from that change alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::string damaged;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i != c.line) {
                damaged += lines[i] + "\n";
            } else if (!c.becomes.empty()) {
                damaged += c.becomes + "\n";
            }
        }
        writeFile(dir / "damaged", Bytes(damaged.begin(), damaged.end()));
        make::RunPlan read;
        // Shard 0 of 1 takes in the whole plan, so no damaged cell line falls to another shard.
        const files::Result result = make::readPlan(dir / "damaged", 0, 1, read);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, "Plan cannot be used");
        // rfind from position 0 tests for a prefix: the detail must open with the file's path, a
        // colon and a space.
        EXPECT_EQ(result.detail.rfind(dir / "damaged: ", 0), 0u) << result.detail;
        EXPECT_NE(result.detail.find(c.why), std::string::npos) << result.detail;
    }
    // These damages concern the file as a whole. Dropping the final byte removes just the newline
    // and leaves the last JSON object complete, so the reader can notice the cut only by asking
    // for that newline. Repeating the last cell gives one line too many.
    const struct {
        std::string text;
        const char* why;
    } whole[] = {
        {"", "the file is empty"},
        {readText(dir / "plan").substr(0, readText(dir / "plan").size() - 1), "the last line is cut short"},
        {lines[0] + "\n" + lines[1] + "\n", "the plan ends before its last source"},
        {readText(dir / "plan") + lines.back() + "\n", "a line after the last cell"},
    };
    for (const auto& c : whole) {
        SCOPED_TRACE(c.why);
        writeFile(dir / "damaged", Bytes(c.text.begin(), c.text.end()));
        make::RunPlan read;
        const files::Result result = make::readPlan(dir / "damaged", 0, 1, read);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.detail.find(c.why), std::string::npos) << result.detail;
    }
}

TEST(JsonValue, EscapesComeBackAsTheirCharacters) {
    // Expected texts are UTF-8. The pair d83d, de00 joins as 0x10000 + (0x3d << 10) + 0x200 =
    // 0x1f600, which takes four bytes. A high surrogate without its partner becomes U+FFFD, and
    // the text after it is kept.
    const struct {
        const char* json;
        const char* text;
    } cases[] = {
        {R"("a\"b\\c\/d\n\t")", "a\"b\\c/d\n\t"},
        {R"("\u00e9\u20ac")", "\xc3\xa9\xe2\x82\xac"},
        {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
        {R"("\ud83d x")", "\xef\xbf\xbd x"},
    };
    for (const auto& c : cases) {
        batch::JsonValue value;
        std::string error;
        ASSERT_TRUE(batch::readJson(c.json, value, error)) << c.json << ": " << error;
        EXPECT_EQ(value.text, c.text) << c.json;
    }
    // JSON forbids all of these, including ones a lenient number or list parser would let pass,
    // such as "1.", "1e" and a trailing comma. The error must also say at which byte reading
    // stopped.
    for (const char* bad : {"", "01x", "-", "1.", "1e", "tru", "\"\\u12\"", "\"\\x\"", "{\"a\" 1}", "[1,]", "\"open"}) {
        batch::JsonValue value;
        std::string error;
        EXPECT_FALSE(batch::readJson(bad, value, error)) << bad;
        EXPECT_NE(error.find("at byte"), std::string::npos) << bad << ": " << error;
    }
}

}  // namespace
