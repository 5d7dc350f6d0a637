/*
 * Deals a plan's outputs out by rank: the names that cells and failures carry go into one sorted
 * list, and an entry belongs to the shard its place there gives. Runs agree on the parts only when
 * each starts from the same plan.
 */
#include "batch/batch_shard.h"

#include <algorithm>

#include "batch/path_style.h"

namespace batch {

BatchPlan shardOfBatch(const BatchPlan& plan, int index, int count) {
    std::vector<std::string> outputs;
    for (const auto& cell : plan.cells) outputs.push_back(pathAsTheSystemCompares(cell.output));
    for (const auto& failure : plan.failures) {
        if (!failure.output.empty()) outputs.push_back(pathAsTheSystemCompares(failure.output));
    }
    std::sort(outputs.begin(), outputs.end());
    // Inputs meeting at one output must take one place, not shift the places after it.
    outputs.erase(std::unique(outputs.begin(), outputs.end()), outputs.end());
    const auto ours = [&](const std::string& output) {
        const auto place = std::lower_bound(outputs.begin(), outputs.end(), pathAsTheSystemCompares(output));
        // With 5 outputs and a `count` of 2, index 0 takes places 0, 2 and 4, index 1 places 1 and
        // 3; `count` must not be 0.
        return (place - outputs.begin()) % count == index;
    };
    BatchPlan shard;
    shard.notes = plan.notes;
    for (const auto& cell : plan.cells) {
        if (ours(cell.output)) shard.cells.push_back(cell);
    }
    for (const auto& failure : plan.failures) {
        if (failure.output.empty() || ours(failure.output)) shard.failures.push_back(failure);
    }
    return shard;
}

}  // namespace batch
