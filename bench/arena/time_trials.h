// Time trials: each pilot, and greedy beside them, flies player 1 alone in Race from goal to goal on
// every level; the frames to each goal over the shortest-path estimate. Writes the summary, a table
// by level for the pilots, and checks the targets.
#pragma once

#include "arena/arena_run.h"

namespace rvx::arena {

void runTimeTrials(const RunSetup& setup, int goals, Report& report);

}  // namespace rvx::arena
