// One verdict on every cell: what harlune-check calls sound, harlune-info
// summarises and harlune-convert copies and converts without refusing. The
// inputs are the fuzz corpus (every target's, each file named as a cell of
// each level) and the tiny seed cells the fuzz targets start from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_files.h"

namespace {

using namespace testing_support;

struct Naming {
    const char* input;
    const char* copy;       // the same level
    const char* converted;  // another level
};

const Naming kNamings[] = {
    {"n45.dt0", "copy.dt0", "other.dt1"}, {"n45.dt1", "copy.dt1", "other.dt2"}, {"n45.dt2", "copy.dt2", "other.dt1"}};

std::vector<std::string> verdictInputs() {
    std::vector<std::string> inputs;
    for (const std::string& folder : folderEntries(HARLUNE_FUZZ_CORPUS)) {
        for (const std::string& name : folderEntries(std::string(HARLUNE_FUZZ_CORPUS) + "/" + folder))
            inputs.push_back(std::string(HARLUNE_FUZZ_CORPUS) + "/" + folder + "/" + name);
    }
    for (const std::string& name : folderEntries(HARLUNE_FUZZ_SEEDS))
        inputs.push_back(std::string(HARLUNE_FUZZ_SEEDS) + "/" + name);
    return inputs;
}

CommandResult run(const char* program, const std::string& arguments) {
    return runCommand(std::string(program) + " " + arguments + " 2>&1");
}

TEST(OneVerdict, WhatCheckCallsSoundInfoSummarisesAndConvertTakes) {
    const std::vector<std::string> inputs = verdictInputs();
    ASSERT_FALSE(inputs.empty());
    for (const std::string& input : inputs) {
        for (const Naming& naming : kNamings) {
            SCOPED_TRACE(input + " as " + naming.input);
            TempDir dir;
            writeFile(dir / naming.input, readFile(input));
            const std::string cell = quoted(dir / naming.input);
            const auto checked = run(HARLUNE_CHECK, cell);
            if (checked.exitCode != 0) continue;
            const auto info = run(HARLUNE_INFO, cell);
            EXPECT_EQ(info.exitCode, 0) << checked.output << info.output;
            for (const char* output : {naming.copy, naming.converted}) {
                const auto converted = run(HARLUNE_CONVERT, cell + " " + quoted(dir / output));
                EXPECT_EQ(converted.exitCode, 0) << checked.output << converted.output;
            }
        }
    }
}

}  // namespace
