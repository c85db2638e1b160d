// Race between pilots: a one-minute Race between two pilots must decide at least one heat. A match
// that decides none means both held back or got stuck, which the wins of the matrix do not show (a
// 0 : 0 is a draw). Every level, clocks of their own; writes its table and checks the target.
#pragma once

#include "arena/arena_run.h"

namespace rvx::arena {

void runRaceDecides(const RunSetup& setup, int clocks, Report& report);

}  // namespace rvx::arena
