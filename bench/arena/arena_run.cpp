/*
 * Derives clocks and pilot seeds from a match's indices alone, so job order cannot change them,
 * and formats and records the figures.
 */
#include "arena/arena_run.h"

#include <cstdio>

namespace rvx::arena {

double timeOfDayFor(int seed, int level) { return 3600.0 * (seed + 1) + 17.0 * level; }

// Seed 1, level 2, side 1 gives 1000003 + 202 + 1 = 1000206.
std::uint64_t pilotSeed(int seed, int level, int side) {
    return static_cast<std::uint64_t>(seed) * 1000003u + static_cast<std::uint64_t>(level) * 101u + static_cast<std::uint64_t>(side);
}

std::string percent(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", 100 * v);
    return text;
}

std::string number(double v, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

std::string secondsOf(double frames) { return number(frames / FramesPerSecond) + " s"; }

void Report::check(const std::string& what, const std::string& shown, bool kept, const std::string& budget) {
    // bench_arena's main cuts the first 9 characters and the empty columns from this row, so both
    // places must change together.
    figureRows.push_back("| arena: " + what + " | " + shown + " | | | " + budget + " | " + (kept ? "kept" : "MISSED") + " |");
    if (!kept) missed.push_back(what + ": " + shown + " (target " + budget + ")");
}

}  // namespace rvx::arena
