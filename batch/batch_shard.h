// A batch split over machines by --shard K/N, each run doing a part of the
// outputs that one run would write.
#pragma once

#include "batch/batch_run.h"

namespace batch {

// The part of `plan` that shard `index` of `count` does. Its outputs are
// those whose place among the plan's outputs, sorted as the system compares
// names, is `index` modulo `count`: its cells, and the failures of inputs
// that would have written one of them (so that two inputs meeting at one
// output fail in the shard of that output, as in one run). A failure that
// names no output (a folder that cannot be read) and the notes stay in
// every shard: each shard's part may lack what the input held.
BatchPlan shardOfBatch(const BatchPlan& plan, int index, int count);

}  // namespace batch
