// The arena: seeded headless matches between the computer pilots and baselines on every bundled
// level, from both sides, and time trials against the shortest path; prints the tables and checks
// the pilots' targets. `bench_arena` runs a short matrix; `--full` the release figures.
//   --full          10 seeds a cell instead of 2, 60 goals a level in the time trials instead of 8,
//                   20 clocks a level in the Races between pilots instead of 4
//   --seeds N       seeds a cell (the matrix and the Chase ladder);  --goals N  time-trial goals a level
//   --clocks N      clocks a level in the Races between pilots;  --threads N (default: cores, at most 8)
//   --only TEXT     only the cells whose row ("DM hard vs idle") contains TEXT; none of the runs below
//   --list          a line for every match of the matrix and of the Races between pilots
//   --cost          only the cost run
//   --run NAME      only one of the runs below: trials, races, chase or cost (no matrix)
// Beside the matrix (whose table also gives the share of frags scored within 2 s of the victim's
// re-entry at his base), these runs: the time trials, in all and by level (time_trials.h); Races
// between pilots, which must each decide a heat (race_decides.h); the Chase ladder, the time to tag
// and to be tagged by pilot level (chase_ladder.h); the cost of a pilot's frame on one thread.
// Google Benchmark's flags, which the bench report passes to every program, are ignored.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "arena/arena_match.h"
#include "arena/arena_run.h"
#include "arena/arena_tables.h"
#include "arena/chase_ladder.h"
#include "arena/race_decides.h"
#include "arena/time_trials.h"
#include "match/game_modes.h"
#include "support/scene_passes.h"

namespace rvx::arena {
namespace {

constexpr int CostRuns = 3;

struct Options {
    int seeds = 2;
    int goals = 8;
    int clocks = 4;
    int threads = 0;
    std::string only;
    bool listMatches = false;
    std::string run;  // one run alone, without the matrix
};

// One line-up of the matrix: the two names go to makeController(), and each mode listed becomes a
// cell of its own.
struct Pairing {
    const char* a;
    const char* b;
    std::vector<int> modes;
};

// Gives 44 cells: eight pairings in three modes, two in two and four in four. The targets at the
// end of main() look cells up by these names and modes, so a pairing taken out here silently takes
// its targets with it.
std::vector<Pairing> matrix() {
    const std::vector<int> scored = {deathmatch, captureTheFlag, race};
    const std::vector<int> all = {deathmatch, chase, race, captureTheFlag};
    return {
        {"hard", "idle", scored},     {"normal", "idle", scored},     {"easy", "idle", scored},
        {"hard", "random", scored},   {"normal", "random", scored},   {"easy", "random", scored},
        {"hard", "greedy", scored},   {"hard", "greedy14", scored},   {"normal", "greedy14", {deathmatch, captureTheFlag}},
        {"easy", "greedy14", {deathmatch, captureTheFlag}},
        {"hard", "normal", all},      {"normal", "easy", all},        {"hard", "easy", all},
        {"hard", "hard", all},
    };
}

std::string rowName(const Cell& c) { return modeName(c.mode) + " " + c.a + " vs " + c.b; }

using Summaries = std::vector<std::pair<const Cell*, CellSummary>>;

// Every cell of the matrix, every level, every seed, both sides.
std::vector<Cell> playMatrix(const RunSetup& setup, const Options& options) {
    std::vector<Cell> cells;
    for (const Pairing& p : matrix()) {
        for (int mode : p.modes) {
            Cell c;
            c.a = p.a;
            c.b = p.b;
            c.mode = mode;
            if (options.only.empty() || rowName(c).find(options.only) != std::string::npos) cells.push_back(c);
        }
    }
    const int perCell = setup.levels() * options.seeds * 2;
    std::mutex lock;
    runJobs(static_cast<int>(cells.size()) * perCell, setup.threads, [&](Arena& arena, int job) {
        Cell& cell = cells[static_cast<std::size_t>(job / perCell)];
        const int k = job % perCell;
        const int side = k % 2, seed = (k / 2) % options.seeds, level = k / 2 / options.seeds;
        auto a = makeController(cell.a, pilotSeed(seed, level, side));
        auto b = makeController(cell.b, pilotSeed(seed, level, 1 - side) + 77);
        Controller& one = side == 0 ? *a : *b;
        Controller& two = side == 0 ? *b : *a;
        MatchFigures f = arena.play(level, cell.mode, one, two, timeOfDayFor(seed, level), MatchFrames, false);
        std::lock_guard<std::mutex> guard(lock);
        if (options.listMatches) {
            const SideFigures &fa = f.side[side], &fb = f.side[1 - side];
            std::cout << rowName(cell) << ": level " << level << " seed " << seed << " A as player " << side + 1 << ": points "
                      << fa.points << " : " << fb.points << ", frags " << fa.frags << " : " << fb.frags << " (by walls "
                      << fa.wallFrags << " : " << fb.wallFrags << "), fresh frags " << fa.freshFrags << " : " << fb.freshFrags
                      << ", walls " << fa.wallContacts << "\n";
        }
        (side == 0 ? cell.asOne : cell.asTwo).push_back(std::move(f));
    });
    return cells;
}

// "A : B" of the shares of frags on a fresh re-entry; empty when neither scored.
std::string freshColumn(const CellSummary& s) {
    if (s.aFragCount + s.bFragCount == 0) return "";
    return percent(freshShare(s.aFreshFrags, s.aFragCount)) + " : " + percent(freshShare(s.bFreshFrags, s.bFragCount));
}

void writeMatrix(const Summaries& summaries, Report& report) {
    std::ostringstream& out = report.text;
    out << "| mode | A vs B | A wins | as player 1 / 2 | points A : B | frags A : B | by shots A : B | fresh frags A : B | Race: A first | hits/shots A : B | walls A : B | no frag |\n";
    out << "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n";
    for (const auto& [c, s] : summaries) {
        out << "| " << modeName(c->mode) << " | " << c->a << " vs " << c->b << " | " << percent(s.aWins) << " | "
            << percent(s.aWinsAsOne) << " / " << percent(s.aWinsAsTwo) << " | " << number(s.aPoints) << " : "
            << number(s.bPoints) << " | " << number(s.aFrags) << " : " << number(s.bFrags) << " | " << number(s.aShotFrags)
            << " : " << number(s.bShotFrags) << " | " << freshColumn(s) << " | "
            << (s.aFirst >= 0 ? percent(s.aFirst) : "") << " | " << percent(s.aHitRatio) << " : " << percent(s.bHitRatio) << " | " << number(s.aWalls)
            << " : " << number(s.bWalls) << " | " << percent(s.fraglessShare) << " |\n";
    }
    out << "\nFresh frags: the share of a side's frags that its shots made within " << FreshReentryFrames
        << " frames (2 s) of the other's re-entry at his base (the match's start is none, and a frag the victim's own wall contact made is not shot).\n";
}

void checkMatrix(const Summaries& summaries, Report& report) {
    auto find = [&](const std::string& a, const std::string& b, int mode) -> const CellSummary* {
        for (auto& [c, s] : summaries) {
            if (c->a == a && c->b == b && c->mode == mode) return &s;
        }
        return nullptr;
    };
    const double wallLimit[3] = {0.05, 0.2, 0.5};
    const char* levelsByName[3] = {"hard", "normal", "easy"};
    for (int l = 0; l < 3; ++l) {
        double worst = -1;
        std::string where;
        for (auto& [c, s] : summaries) {
            if (c->a == levelsByName[l] && s.aWalls > worst) {
                worst = s.aWalls;
                where = rowName(*c);
            }
            if (c->b == levelsByName[l] && s.bWalls > worst) {
                worst = s.bWalls;
                where = rowName(*c);
            }
        }
        if (worst >= 0) {
            report.check(std::string(levelsByName[l]) + " wall contacts a minute, worst cell", number(worst) + " (" + where + ")",
                         worst <= wallLimit[l], number(wallLimit[l]));
        }
    }
    // A pilot should not camp the other's base: a kill there comes before he can do anything.
    for (auto& [c, s] : summaries) {
        const std::string row = rowName(*c);
        auto fresh = [&](const char* which, long freshFrags, long frags) {
            const double share = freshShare(freshFrags, frags);
            report.check(row + ", frags on a fresh re-entry (" + which + ")",
                         percent(share) + " (" + std::to_string(freshFrags) + " of " + std::to_string(frags) + ")", share <= 0.02, "2 %");
        };
        if (isPilot(c->a)) fresh("A", s.aFreshFrags, s.aFragCount);
        if (isPilot(c->b)) fresh("B", s.bFreshFrags, s.bFragCount);
    }
    for (const char* a : levelsByName) {
        for (const char* b : {"idle", "random"}) {
            for (int mode : {deathmatch, captureTheFlag}) {
                if (const CellSummary* s = find(a, b, mode)) {
                    report.check(modeName(mode) + " " + a + " vs " + b + ", wins", percent(s->aWins), s->aWins >= 0.99, "99 %");
                }
            }
            if (const CellSummary* s = find(a, b, race)) {
                report.check(std::string("Race ") + a + " vs " + b + ", first touches", percent(s->aFirst), s->aFirst >= 0.95, "95 %");
            }
        }
    }
    for (int mode : {deathmatch, captureTheFlag, race, chase}) {
        const std::pair<const char*, const char*> ladder[3] = {{"hard", "normal"}, {"normal", "easy"}, {"hard", "easy"}};
        for (int i = 0; i < 3; ++i) {
            if (const CellSummary* s = find(ladder[i].first, ladder[i].second, mode)) {
                const double need = i == 2 ? 0.8 : 0.65;
                report.check(modeName(mode) + " " + ladder[i].first + " vs " + ladder[i].second + ", wins", percent(s->aWins),
                             s->aWins >= need, percent(need));
            }
        }
    }
    if (const CellSummary* s = find("hard", "greedy", deathmatch)) {
        report.check("DM hard vs greedy, wins", percent(s->aWins), s->aWins >= 0.75, "75 %");
    }
    if (const CellSummary* s = find("hard", "greedy14", deathmatch)) {
        report.check("DM hard vs greedy14, wins", percent(s->aWins), s->aWins >= 0.9, "90 %");
    }
    if (const CellSummary* s = find("hard", "hard", deathmatch)) {
        const double frags = s->aFrags + s->bFrags;
        report.check("DM hard vs hard, frags a minute", number(frags), frags >= 6, "6");
        report.check("DM hard vs hard, matches without a frag", percent(s->fraglessShare), s->fraglessShare <= 0.1, "10 %");
    }
    for (int mode : {deathmatch, chase, race, captureTheFlag}) {
        if (const CellSummary* s = find("hard", "hard", mode)) {
            // Both sides of the cell are hard: player 1 is A in half the matches and B in the
            // other half, so all of them tell how often player 1 wins.
            const double one = (s->aWinsAsOne + (1 - s->aWinsAsTwo)) / 2;
            report.check(modeName(mode) + " hard vs hard, player 1 wins", percent(one), one >= 0.45 && one <= 0.55, "45-55 %");
        }
    }
}

// Cost: a quiet run on one thread, hard against hard in every mode on every level, three times;
// the least of each figure counts, since a busy machine only ever adds to them.
void runCost(const RunSetup& setup, Report& report) {
    std::ostringstream& out = report.text;
    out << "\n### Cost\n\nMicroseconds per pilot and frame (perceive and decide), hard against hard, one thread; the least of "
        << CostRuns << " runs.\n\n";
    out << "| mode | frames | mean | p99 | max |\n| --- | --- | --- | --- | --- |\n";
    Arena arena;
    for (int mode : {deathmatch, chase, race, captureTheFlag}) {
        std::size_t frames = 0;
        CostSummary least{1e9, 1e9, 1e9};
        for (int run = 0; run < CostRuns; ++run) {
            std::vector<float> costs;
            for (int level = 0; level < setup.levels(); ++level) {
                auto a = makeController("hard", pilotSeed(9, level, 0));
                auto b = makeController("hard", pilotSeed(9, level, 1));
                MatchFigures f = arena.play(level, mode, *a, *b, timeOfDayFor(9, level), MatchFrames, true);
                for (auto& side : f.side) costs.insert(costs.end(), side.costs.begin(), side.costs.end());
            }
            frames = costs.size();
            const CostSummary c = summarizeCosts(std::move(costs));
            least = {std::min(least.mean, c.mean), std::min(least.p99, c.p99), std::min(least.max, c.max)};
        }
        out << "| " << modeName(mode) << " | " << frames << " | " << number(least.mean) << " | " << number(least.p99) << " | "
            << number(least.max, 1) << " |\n";
        report.check(modeName(mode) + " cost per pilot and frame, mean", number(least.mean) + " us", least.mean <= 8, "8 us");
        report.check(modeName(mode) + " cost per pilot and frame, p99", number(least.p99) + " us", least.p99 <= 100, "100 us");
        report.check(modeName(mode) + " cost per pilot and frame, max", number(least.max, 1) + " us", least.max <= 250, "250 us");
    }
}

}  // namespace
}  // namespace rvx::arena

int main(int argc, char** argv) {
    using namespace rvx;
    using namespace rvx::arena;
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--full") {
            options.seeds = 10;
            options.goals = 60;
            options.clocks = 20;
        } else if (arg == "--seeds") {
            options.seeds = std::max(1, std::atoi(value().c_str()));
        } else if (arg == "--goals") {
            options.goals = std::max(0, std::atoi(value().c_str()));
        } else if (arg == "--clocks") {
            options.clocks = std::max(0, std::atoi(value().c_str()));
        } else if (arg == "--threads") {
            options.threads = std::max(1, std::atoi(value().c_str()));
        } else if (arg == "--only") {
            options.only = value();
        } else if (arg == "--cost") {
            options.run = "cost";
            options.only = "nothing but one run";
        } else if (arg == "--run") {
            options.run = value();
            options.only = "nothing but one run";
            if (options.run != "trials" && options.run != "races" && options.run != "chase" && options.run != "cost") {
                std::cerr << "bench_arena: no run named '" << options.run << "' (trials, races, chase, cost)\n";
                return 2;
            }
        } else if (arg == "--list") {
            options.listMatches = true;
        } else if (arg.rfind("--benchmark", 0) == 0) {
            continue;
        } else {
            std::cerr << "bench_arena: unknown option " << arg << "\n";
            return 2;
        }
    }
    if (options.threads == 0) options.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    const std::string data = bench::bundledDataDir();
    if (data.empty() || ::chdir(data.c_str()) != 0) {
        std::cerr << "bench_arena: the bundled data set is not built\n";
        return 1;
    }
    const auto began = std::chrono::steady_clock::now();
    RunSetup setup;
    setup.threads = options.threads;
    setup.listMatches = options.listMatches;
    {
        Arena probe;
        for (int l = 0; l < probe.levelCount(); ++l) setup.levelNames.push_back(probe.levelName(l));
    }

    Report report;
    const std::vector<Cell> cells = playMatrix(setup, options);
    Summaries summaries;
    for (const Cell& c : cells) summaries.emplace_back(&c, summarize(c));
    report.text << "## Arena\n\n" << setup.levels() << " levels, " << options.seeds << " seed(s) a cell, both sides: "
                << setup.levels() * options.seeds * 2
                << " one-minute matches a cell. Points, frags and wall contacts are per minute; a draw is half a win.\n\n";
    writeMatrix(summaries, report);
    checkMatrix(summaries, report);
    const bool allRuns = options.only.empty();
    auto runs = [&](const char* name) { return allRuns || options.run == name; };
    if (runs("trials") && options.goals > 0) runTimeTrials(setup, options.goals, report);
    if (runs("races") && options.clocks > 0) runRaceDecides(setup, options.clocks, report);
    if (runs("chase")) runChaseLadder(setup, options.seeds, report);
    if (runs("cost")) runCost(setup, report);

    std::ostringstream& out = report.text;
    out << "\n### Targets\n\n| figure | value | target | |\n| --- | --- | --- | --- |\n";
    for (const std::string& row : report.figureRows) {
        // "| arena: what | value | | | budget | verdict |" into "| what | value | budget | verdict |"
        std::string r = row.substr(9);
        const std::size_t cut = r.find(" | | | ");
        if (cut != std::string::npos) r.replace(cut, 7, " | ");
        out << "| " << r << "\n";
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    out << "\n" << report.missed.size() << " target(s) missed; " << number(seconds, 0) << " s on " << options.threads << " thread(s).\n";

    std::cout << report.text.str();
    std::cout << "\nFigures (the arena's targets)\n";
    for (const std::string& m : report.missed) std::cout << "  missed: " << m << "\n";
    if (const char* path = std::getenv("RVX_BENCH_REPORT"); path && *path) {
        std::ofstream table(path, std::ios::app);
        for (const std::string& row : report.figureRows) table << row << "\n";
        std::ofstream(std::filesystem::path(path).parent_path() / "arena.md") << report.text.str();
    }
    return 0;
}
