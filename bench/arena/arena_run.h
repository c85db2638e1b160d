// What the arena's runs share: the match length, the clocks and pilot seeds, the worker threads,
// the number formats and the report that gathers the tables and the targets.
#pragma once

#include <atomic>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "arena/arena_match.h"

namespace rvx::arena {

constexpr int MatchFrames = 4205;  // one minute at 70.086 frames a second
constexpr double FramesPerSecond = 70.086;

// The time of day a seed's matches start at on a level: what makes a seed a match.
double timeOfDayFor(int seed, int level);
std::uint64_t pilotSeed(int seed, int level, int side);

// The levels of the bundled data set and how many threads a run may use.
struct RunSetup {
    int threads = 1;
    std::vector<std::string> levelNames;
    bool listMatches = false;
    int levels() const { return static_cast<int>(levelNames.size()); }
};

// Runs jobs 0..count-1 on worker threads, each with an arena of its own.
template <class Job>
void runJobs(int count, int threads, Job job) {
    std::atomic<int> next{0};
    auto work = [&] {
        Arena arena;
        for (int i = next++; i < count; i = next++) job(arena, i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
}

std::string percent(double v);
std::string number(double v, int digits = 2);
std::string secondsOf(double frames);  // "3.42 s"

struct Report {
    std::ostringstream text;
    std::vector<std::string> figureRows;  // for the bench report's table
    std::vector<std::string> missed;
    void check(const std::string& what, const std::string& shown, bool kept, const std::string& budget);
};

}  // namespace rvx::arena
