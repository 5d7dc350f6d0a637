// Arbitrary bytes as a plan handed to `harlune-make --from-plan` and as a
// shard's journal summed by --status: both are files a user may hand over,
// read line by line with the JSON reader.
#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "make/journal_status.h"
#include "make/make_command_line.h"
#include "make/plan_file.h"
#include "scratch.h"

namespace {

using namespace fuzzing;

// What a plan read whole promises the run that makes its cells.
void checkPlan(const make::RunPlan& plan, std::size_t shardCells) {
    require(plan.level >= 0 && plan.level <= 2, "a plan's level is one of DTED's");
    require(plan.cells.size() == shardCells, "a shard keeps its own cells");
    for (std::size_t i = 0; i < plan.cells.size(); ++i) {
        if (i > 0) require(plan.cells[i - 1].cell < plan.cells[i].cell, "a plan's cells come in sorted order");
        for (const auto& group : plan.cells[i].groups) {
            for (std::size_t index : group) require(index < plan.sources.size(), "a cell names sources the plan holds");
        }
    }
    make::parseDecidingArguments(plan.options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes(data, data + size);
    const std::string path = scratch() / "plan.jsonl";
    writeBytes(path, bytes);
    make::RunPlan whole;
    if (make::readPlan(path, 0, 1, whole).ok) {
        checkPlan(whole, whole.allCells);
        make::RunPlan part;
        require(make::readPlan(path, 1, 3, part).ok, "a plan read whole is read for any shard");
        checkPlan(part, whole.allCells / 3 + (whole.allCells % 3 > 1 ? 1 : 0));
    }
    ::unlink(path.c_str());

    const std::string journals = scratch() / "out/.harlune-journal";
    std::filesystem::create_directories(journals);
    writeBytes(journals + "/shard-0000-of-0001.jsonl", bytes);
    const make::JournalSum sum = make::sumJournals(scratch() / "out");
    require(sum.problem.empty() || (sum.made == 0 && sum.failed == 0), "journals that cannot be summed count nothing");
    require(sum.failures.size() == sum.failed, "every failed cell is listed");
    std::filesystem::remove_all(scratch() / "out");
    return 0;
}
