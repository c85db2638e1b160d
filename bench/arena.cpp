// The arena: seeded headless matches between the computer pilots and baselines on every bundled
// level, from both sides, and time trials against the shortest path; prints the tables and checks
// the pilots' targets. `bench_arena` runs a short matrix; `--full` the release figures.
//   --full          10 seeds a cell instead of 2, 60 goals a level in the time trials instead of 8
//   --seeds N       seeds a cell;  --goals N  time-trial goals a level;  --threads N (default: cores, at most 8)
//   --only TEXT     only the cells whose row ("DM hard vs idle") contains TEXT; no time trials or cost runs
//   --list          a line for every match
//   --cost          only the cost run
// Google Benchmark's flags, which the bench report passes to every program, are ignored.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "arena/arena_match.h"
#include "arena/arena_tables.h"
#include "match/game_modes.h"
#include "support/scene_passes.h"

namespace rvx::arena {
namespace {

// summarize() divides by 70.086 * 60 = 4205.16 frames, so one match counts as almost exactly one
// minute. The rates follow another length by themselves, but the report's words "one-minute
// matches" would not.
constexpr int MatchFrames = 4205;  // one minute at 70.086 frames a second
// Frames allowed for one goal, not for the whole trial.
constexpr int TrialTimeout = 3000;
constexpr int CostRuns = 3;

struct Options {
    int seeds = 2;
    int goals = 8;
    // 0 means no --threads was given; main() then takes the core count. The option itself is
    // raised to at least 1, so it cannot produce this mark.
    int threads = 0;
    // A plain, case-sensitive part of rowName(). Any text here also turns the time trials off, and
    // the cost run too unless costOnly is set.
    std::string only;
    bool listMatches = false;
    bool costOnly = false;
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

// play() restarts the game's generator from one fixed state, so a seed reaches a match only
// through this time and the controllers' own seeds. Seed 1 on level 3 gives 7200 + 51 = 7251.
double timeOfDayFor(int seed, int level) { return 3600.0 * (seed + 1) + 17.0 * level; }
// Seed 1, level 2, side 1 gives 1000003 + 202 + 1 = 1000206. The step of 101 between levels leaves
// room for the side and for the 77 that main() adds for B: the offsets used are 0, 1, 77 and 78.
std::uint64_t pilotSeed(int seed, int level, int side) {
    return static_cast<std::uint64_t>(seed) * 1000003u + static_cast<std::uint64_t>(level) * 101u + static_cast<std::uint64_t>(side);
}

// Runs jobs 0..count-1 on worker threads, each with an arena of its own.
template <class Job>
void runJobs(int count, int threads, Job job) {
    // Each next++ hands out an index once, so no job runs twice and a quick worker simply takes
    // more of them. A worker stops at the first index past the end.
    std::atomic<int> next{0};
    auto work = [&] {
        // Built inside the worker because a match rewrites the arena's whole game state. The job
        // object, in contrast, is shared by all workers and must lock whatever it writes in
        // common.
        Arena arena;
        for (int i = next++; i < count; i = next++) job(arena, i);
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too: with threads = 1 no thread is started at
    // all.
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    // The workers hold references to next and job, which live in this call, so it must not return
    // before they end. Callers can then read the results without a lock.
    for (auto& t : pool) t.join();
}

// Takes a share, not a percentage: 0.655 becomes "65.5 %".
std::string percent(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", 100 * v);
    return text;
}
std::string number(double v, int digits = 2) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

struct Report {
    std::ostringstream text;
    std::vector<std::string> figureRows;  // for the bench report's table
    std::vector<std::string> missed;
    // The caller decides whether the target is kept; budget is only the printed form of the limit,
    // so the two have to be changed together.
    void check(const std::string& what, double value, const std::string& shown, bool kept, const std::string& budget) {
        // main() later cuts this row apart by the length of its prefix and by the empty cells in
        // the middle, so a change of layout here needs one there.
        figureRows.push_back("| arena: " + what + " | " + shown + " | | | " + budget + " | " + (kept ? "kept" : "MISSED") + " |");
        if (!kept) missed.push_back(what + ": " + shown + " (target " + budget + ")");
        (void)value;
    }
};

}  // namespace
}  // namespace rvx::arena

int main(int argc, char** argv) {
    using namespace rvx;
    using namespace rvx::arena;
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves i past it, so that the value is not read as an option
        // in the next round.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--full") {
            // Options apply in order: "--full --seeds 4" plays 4 seeds, "--seeds 4 --full" plays
            // 10.
            options.seeds = 10;
            options.goals = 60;
        } else if (arg == "--seeds") {
            // atoi() gives 0 for text that is not a number, which max() raises to 1 here. For
            // --goals the 0 stands and switches the time trials off.
            options.seeds = std::max(1, std::atoi(value().c_str()));
        } else if (arg == "--goals") {
            options.goals = std::max(0, std::atoi(value().c_str()));
        } else if (arg == "--threads") {
            options.threads = std::max(1, std::atoi(value().c_str()));
        } else if (arg == "--only") {
            options.only = value();
        } else if (arg == "--cost") {
            options.costOnly = true;
            // No row name contains this text, so the matrix comes out empty, and since it is not
            // empty itself the time trials are skipped as well. The cost run goes by costOnly
            // instead.
            options.only = "nothing but the cost";
        } else if (arg == "--list") {
            options.listMatches = true;
        } else if (arg.rfind("--benchmark", 0) == 0) {
            // rfind() from position 0 can only match at the very start, so this is a test for the
            // prefix.
            continue;
        } else {
            std::cerr << "bench_arena: unknown option " << arg << "\n";
            return 2;
        }
    }
    // hardware_concurrency() may return 0 when it cannot tell, which the clamp turns into 1; 16
    // cores give 8 threads.
    if (options.threads == 0) options.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    const std::string data = bench::bundledDataDir();
    // Arena loads its resources from the current folder, which belongs to the whole process, so it
    // is changed once, before the first Arena and before any worker starts.
    if (data.empty() || ::chdir(data.c_str()) != 0) {
        std::cerr << "bench_arena: the bundled data set is not built\n";
        return 1;
    }
    const auto began = std::chrono::steady_clock::now();
    int levels = 0;
    std::vector<std::string> levelNames;
    {
        // Built only to ask for the levels; the block ends its life before the workers build
        // arenas of their own.
        Arena probe;
        levels = probe.levelCount();
        for (int l = 0; l < levels; ++l) levelNames.push_back(probe.levelName(l));
    }

    // The cells of the matrix and their jobs: every level, every seed, both sides.
    std::vector<Cell> cells;
    for (const Pairing& p : matrix()) {
        for (int mode : p.modes) {
            Cell c;
            c.a = p.a;
            c.b = p.b;
            c.mode = mode;
            // The cells left out here are never played, and find() below returns null for them, so
            // their targets are not judged.
            if (options.only.empty() || rowName(c).find(options.only) != std::string::npos) cells.push_back(c);
        }
    }
    // With 10 levels and 2 seeds a cell has 40 matches. If there were no levels this would be 0,
    // but then the job count is 0 too and no job divides by it.
    const int perCell = levels * options.seeds * 2;
    std::mutex lock;
    runJobs(static_cast<int>(cells.size()) * perCell, options.threads, [&](Arena& arena, int job) {
        // The jobs keep references into cells, so the vector must not grow while they run.
        Cell& cell = cells[static_cast<std::size_t>(job / perCell)];
        const int k = job % perCell;
        // The side changes fastest, then the seed, then the level. With 2 seeds, k = 7 gives side
        // 1, seed 3 % 2 = 1 and level 3 / 2 = 1.
        const int side = k % 2, seed = (k / 2) % options.seeds, level = k / 2 / options.seeds;
        auto a = makeController(cell.a, pilotSeed(seed, level, side));
        // The 77 keeps the two sides of "hard vs hard" apart. Without it, swapping the sides would
        // also swap the seeds, and player 1 and player 2 would get the same pilots with the same
        // seeds as before: the same match counted twice.
        auto b = makeController(cell.b, pilotSeed(seed, level, 1 - side) + 77);
        Controller& one = side == 0 ? *a : *b;
        Controller& two = side == 0 ? *b : *a;
        MatchFigures f = arena.play(level, cell.mode, one, two, timeOfDayFor(seed, level), MatchFrames, false);
        // Taken only after the match, so that matches run side by side and just the listing and
        // the storing wait. Results arrive in whatever order the threads finish; the summary only
        // adds them up, so the table does not depend on that order, but the --list lines do.
        std::lock_guard<std::mutex> guard(lock);
        if (options.listMatches) {
            std::cout << rowName(cell) << ": level " << level << " seed " << seed << " A as player " << side + 1 << ": points "
                      << f.side[side].points << " : " << f.side[1 - side].points << ", frags " << f.side[side].frags << " : "
                      << f.side[1 - side].frags << ", walls " << f.side[side].wallContacts << "\n";
        }
        (side == 0 ? cell.asOne : cell.asTwo).push_back(std::move(f));
    });

    // Time trials: every level, goal after goal, player 1 alone.
    std::vector<Trial> trials;
    if (options.only.empty() && options.goals > 0) {
        // All four are in place before the jobs start, since those keep references into trials.
        for (const char* name : {"hard", "normal", "easy", "greedy"}) trials.push_back(Trial{name, {}, 0});
        runJobs(static_cast<int>(trials.size()) * levels, options.threads, [&](Arena& arena, int job) {
            // One job for each pilot and level: with 10 levels, job 23 is trials[2], "easy", on
            // level 3.
            Trial& trial = trials[static_cast<std::size_t>(job / levels)];
            const int level = job % levels;
            // Every pilot gets the same seed and time of day on a level, so the rows of the table
            // start from equal terms.
            auto pilot = makeController(trial.controller, pilotSeed(0, level, 0));
            TrialFigures t = arena.timeTrial(level, *pilot, timeOfDayFor(50, level), options.goals, TrialTimeout);
            std::lock_guard<std::mutex> guard(lock);
            // The ratios of all levels go into one pool, so the median is taken over goals and is
            // not a mean of the levels' medians.
            trial.figures.ratios.insert(trial.figures.ratios.end(), t.ratios.begin(), t.ratios.end());
            trial.figures.timeouts += t.timeouts;
            trial.figures.wallContacts += t.wallContacts;
        });
    }

    // Cost: a quiet run on one thread, hard against hard in every mode on every level, three times;
    // the least of each figure counts, since a busy machine only ever adds to them.
    struct CostRow {
        int mode;
        std::size_t frames = 0;
        // Starts far above any real cost, so the first run always replaces it.
        CostSummary least{1e9, 1e9, 1e9};
    };
    std::vector<CostRow> costRows;
    if (options.only.empty() || options.costOnly) {
        // runJobs() has joined its workers by now, so no other match competes for the processor
        // while these are timed.
        Arena arena;
        for (int mode : {deathmatch, chase, race, captureTheFlag}) {
            CostRow row{mode};
            for (int run = 0; run < CostRuns; ++run) {
                // Pools every level and both pilots of one run, so p99 and max are taken over all
                // of them together.
                std::vector<float> costs;
                for (int level = 0; level < levels; ++level) {
                    auto a = makeController("hard", pilotSeed(9, level, 0));
                    auto b = makeController("hard", pilotSeed(9, level, 1));
                    MatchFigures f = arena.play(level, mode, *a, *b, timeOfDayFor(9, level), MatchFrames, true);
                    for (auto& side : f.side) costs.insert(costs.end(), side.costs.begin(), side.costs.end());
                }
                // Read before the costs are moved away below. It counts pilot frames, two for each
                // game frame, and is the same in every run.
                row.frames = costs.size();
                const CostSummary c = summarizeCosts(std::move(costs));
                // Each figure takes its own least, so one row can mix runs: means of 5.1, 4.9 and
                // 5.3 with maxima of 90, 120 and 80 give 4.9 and 80.
                row.least = {std::min(row.least.mean, c.mean), std::min(row.least.p99, c.p99), std::min(row.least.max, c.max)};
            }
            costRows.push_back(row);
        }
    }

    Report report;
    std::ostringstream& out = report.text;
    out << "## Arena\n\n" << levels << " levels, " << options.seeds << " seed(s) a cell, both sides: " << perCell
        << " one-minute matches a cell. Points, frags and wall contacts are per minute; a draw is half a win.\n\n";
    out << "| mode | A vs B | A wins | as player 1 / 2 | points A : B | frags A : B | Race: A first | hits/shots A : B | walls A : B | no frag |\n";
    out << "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n";
    // Holds pointers into cells, so no cell may be added from here on.
    std::vector<std::pair<Cell*, CellSummary>> summaries;
    for (Cell& c : cells) {
        const CellSummary s = summarize(c);
        summaries.emplace_back(&c, s);
        // A negative aFirst leaves the Race column blank; summarize() sets the figure only when a
        // heat was touched.
        out << "| " << modeName(c.mode) << " | " << c.a << " vs " << c.b << " | " << percent(s.aWins) << " | "
            << percent(s.aWinsAsOne) << " / " << percent(s.aWinsAsTwo) << " | " << number(s.aPoints) << " : "
            << number(s.bPoints) << " | " << number(s.aFrags) << " : " << number(s.bFrags) << " | "
            << (s.aFirst >= 0 ? percent(s.aFirst) : "") << " | " << percent(s.aHitRatio) << " : " << percent(s.bHitRatio) << " | " << number(s.aWalls)
            << " : " << number(s.bWalls) << " | " << percent(s.fraglessShare) << " |\n";
    }
    if (!trials.empty()) {
        out << "\n### Time trials\n\nFrames to each goal over the shortest-path estimate 7 + 8/6 x (8-neighbour steps to a touching cell); "
            << options.goals << " goals a level, " << TrialTimeout << "-frame timeout.\n\n";
        out << "| pilot | goals | median | p90 | timeouts | wall contacts |\n| --- | --- | --- | --- | --- | --- |\n";
        for (const Trial& t : trials) {
            // A goal that timed out leaves no ratio, so the two counts together make the goals
            // flown, while the median and p90 cover only the goals reached.
            out << "| " << t.controller << " | " << t.figures.ratios.size() + static_cast<std::size_t>(t.figures.timeouts) << " | "
                << number(median(t.figures.ratios)) << " | " << number(percentile(t.figures.ratios, 0.9)) << " | "
                << t.figures.timeouts << " | " << t.figures.wallContacts << " |\n";
        }
    }
    if (!costRows.empty()) {
        out << "\n### Cost\n\nMicroseconds per pilot and frame (perceive and decide), hard against hard, one thread; the least of "
            << CostRuns << " runs.\n\n";
        out << "| mode | frames | mean | p99 | max |\n| --- | --- | --- | --- | --- |\n";
        for (const CostRow& row : costRows) {
            const CostSummary& c = row.least;
            out << "| " << modeName(row.mode) << " | " << row.frames << " | " << number(c.mean) << " | " << number(c.p99)
                << " | " << number(c.max, 1) << " |\n";
            report.check(modeName(row.mode) + " cost per pilot and frame, mean", c.mean, number(c.mean) + " us", c.mean <= 8, "8 us");
            report.check(modeName(row.mode) + " cost per pilot and frame, p99", c.p99, number(c.p99) + " us", c.p99 <= 100, "100 us");
            report.check(modeName(row.mode) + " cost per pilot and frame, max", c.max, number(c.max, 1) + " us", c.max <= 250, "250 us");
        }
    }

    // The targets.
    auto find = [&](const std::string& a, const std::string& b, int mode) -> const CellSummary* {
        for (auto& [c, s] : summaries) {
            if (c->a == a && c->b == b && c->mode == mode) return &s;
        }
        // The cell was not played, as happens under --only. The callers then skip the target
        // instead of counting it as missed.
        return nullptr;
    };
    // Runs parallel to levelsByName: hard may touch a wall once in 20 minutes (0.05), easy once in
    // 2 (0.5).
    const double wallLimit[3] = {0.05, 0.2, 0.5};
    const char* levelsByName[3] = {"hard", "normal", "easy"};
    for (int l = 0; l < 3; ++l) {
        // Below any real rate, so that a cell with no contacts still counts as played. If it stays
        // negative the pilot was in no cell and nothing is checked.
        double worst = -1;
        std::string where;
        for (auto& [c, s] : summaries) {
            if (c->a == levelsByName[l] && s.aWalls > worst) {
                worst = s.aWalls;
                where = rowName(*c);
            }
            // Not an else: in "hard vs hard" the same pilot flies both sides, and either may be
            // the worse one.
            if (c->b == levelsByName[l] && s.bWalls > worst) {
                worst = s.bWalls;
                where = rowName(*c);
            }
        }
        if (worst >= 0) {
            report.check(std::string(levelsByName[l]) + " wall contacts a minute, worst cell", worst,
                         number(worst) + " (" + where + ")", worst <= wallLimit[l], number(wallLimit[l]));
        }
    }
    for (const Trial& t : trials) {
        if (t.controller != "hard") continue;
        const double m = median(t.figures.ratios), p90 = percentile(t.figures.ratios, 0.9);
        // With no goal reached the median and p90 are 0 and would pass their limits; the target on
        // timeouts is the one that fails then.
        report.check("hard time trials, median", m, number(m), m <= 1.4, "1.4");
        report.check("hard time trials, p90", p90, number(p90), p90 <= 2.0, "2.0");
        report.check("hard time trials, timeouts", t.figures.timeouts, std::to_string(t.figures.timeouts), t.figures.timeouts == 0, "0");
    }
    for (const char* a : levelsByName) {
        for (const char* b : {"idle", "random"}) {
            for (int mode : {deathmatch, captureTheFlag}) {
                if (const CellSummary* s = find(a, b, mode)) {
                    // A draw counts half, so one draw in a cell of 40 matches gives 39.5 / 40 =
                    // 98.75 % and already misses the 99 %.
                    report.check(modeName(mode) + " " + a + " vs " + b + ", wins", s->aWins, percent(s->aWins), s->aWins >= 0.99, "99 %");
                }
            }
            // Race against the baselines is judged by who touches the goal first, not by matches
            // won.
            if (const CellSummary* s = find(a, b, race)) {
                report.check(std::string("Race ") + a + " vs " + b + ", first touches", s->aFirst, percent(s->aFirst), s->aFirst >= 0.95,
                             "95 %");
            }
        }
    }
    for (int mode : {deathmatch, captureTheFlag, race, chase}) {
        const std::pair<const char*, const char*> ladder[3] = {{"hard", "normal"}, {"normal", "easy"}, {"hard", "easy"}};
        for (int i = 0; i < 3; ++i) {
            if (const CellSummary* s = find(ladder[i].first, ladder[i].second, mode)) {
                // The third pair, hard against easy, is two steps apart and has to win 80 %;
                // neighbours need 65 %. The order of ladder matters for this.
                const double need = i == 2 ? 0.8 : 0.65;
                report.check(modeName(mode) + " " + ladder[i].first + " vs " + ladder[i].second + ", wins", s->aWins, percent(s->aWins),
                             s->aWins >= need, percent(need));
            }
        }
    }
    if (const CellSummary* s = find("hard", "greedy14", deathmatch)) {
        report.check("DM hard vs greedy14, wins", s->aWins, percent(s->aWins), s->aWins >= 0.9, "90 %");
    }
    if (const CellSummary* s = find("hard", "hard", deathmatch)) {
        // Both sides are the same pilot, so the target is on the frags of the two together.
        const double frags = s->aFrags + s->bFrags;
        report.check("DM hard vs hard, frags a minute", frags, number(frags), frags >= 6, "6");
        report.check("DM hard vs hard, matches without a frag", s->fraglessShare, percent(s->fraglessShare), s->fraglessShare <= 0.1,
                     "10 %");
    }
    for (int mode : {deathmatch, chase, race, captureTheFlag}) {
        if (const CellSummary* s = find("hard", "hard", mode)) {
            // Uses only the matches with A as player 1. As B is the same pilot, a share far from
            // half shows an advantage of the side: of 20 such matches, 9 to 11 wins are within the
            // band.
            const double one = s->aWinsAsOne;
            report.check(modeName(mode) + " hard vs hard, player 1 wins", one, percent(one), one >= 0.45 && one <= 0.55, "45-55 %");
        }
    }

    out << "\n### Targets\n\n| figure | value | target | |\n| --- | --- | --- | --- |\n";
    for (const std::string& row : report.figureRows) {
        // "| arena: what | value | | | budget | verdict |" into "| what | value | budget | verdict |"
        std::string r = row.substr(9);
        // The prefix cut above is 9 characters and the run of empty cells 7, so "| arena: X | 1.20
        // | | | 1.4 | kept |" ends as "| X | 1.20 | 1.4 | kept |".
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
        // Appends, so rows already in the table stay; arena.md beside it is written anew each
        // time.
        std::ofstream table(path, std::ios::app);
        for (const std::string& row : report.figureRows) table << row << "\n";
        std::ofstream(std::filesystem::path(path).parent_path() / "arena.md") << report.text.str();
    }
    (void)levelNames;
    // Missed targets do not change the exit code, they are only listed. 1 stands for missing data
    // and 2 for a bad option.
    return 0;
}
