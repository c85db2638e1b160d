// The Chase ladder: what sets the pilots' levels apart in Chase, where the score cannot (each tag
// scores and hands the role over, so the scores of a match differ by one at most). Each of hard,
// normal and easy meets each of them, on every level, from both sides; for each pilot level, the
// time from becoming chaser to the tag and the time it holds out as the evader. Writes a table by
// map level and checks the targets.
#pragma once

#include "arena/arena_run.h"

namespace rvx::arena {

void runChaseLadder(const RunSetup& setup, int seeds, Report& report);

}  // namespace rvx::arena
