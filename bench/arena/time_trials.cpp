/*
 * Flies each controller through a time trial on every level, one job per controller and level, and
 * turns the results into two tables and the target checks. All result slots exist before the
 * workers start, and they are read only after runJobs has joined them. The baseline appears in the
 * summary table alone; the table by level and the targets pass over it through isPilot.
 */
#include "arena/time_trials.h"

#include "arena/arena_tables.h"

namespace rvx::arena {
namespace {

constexpr int TrialTimeout = 3000;
constexpr int TrialSeed = 50;  // apart from the matrix's seeds

// Builds the cells from goals to wall contacts, in the order of both table headers below. Goals
// are the ratios plus the timeouts: 18 ratios and 2 timeouts print as 20 goals, with median and
// p90 over the 18. Without ratios both print as 0.
std::string trialColumns(const TrialFigures& t) {
    return std::to_string(t.ratios.size() + static_cast<std::size_t>(t.timeouts)) + " | " + number(median(t.ratios)) + " | " +
           number(percentile(t.ratios, 0.9)) + " | " + std::to_string(t.timeouts) + " | " + std::to_string(t.wallContacts);
}

}  // namespace

void runTimeTrials(const RunSetup& setup, int goals, Report& report) {
    const int levels = setup.levels();
    std::vector<Trial> trials;
    for (const char* name : {"hard", "normal", "easy", "greedy"}) trials.push_back(Trial{name, std::vector<TrialFigures>(static_cast<std::size_t>(levels))});
    // Each job fills a slot of its own: no lock.
    runJobs(static_cast<int>(trials.size()) * levels, setup.threads, [&](Arena& arena, int job) {
        // With 10 levels, job 23 is trial 2 (easy) on level 3.
        Trial& trial = trials[static_cast<std::size_t>(job / levels)];
        const int level = job % levels;
        // The seed and the time of day depend on the level but not on the controller, so all four
        // fly a level under the same conditions.
        auto pilot = makeController(trial.controller, pilotSeed(0, level, 0));
        trial.levels[static_cast<std::size_t>(level)] = arena.timeTrial(level, *pilot, timeOfDayFor(TrialSeed, level), goals, TrialTimeout);
    });

    std::ostringstream& out = report.text;
    out << "\n### Time trials\n\nFrames to each goal over the shortest-path estimate 7 + 8/6 x (8-neighbour steps to a touching cell); "
        << goals << " goals a level, " << TrialTimeout << "-frame timeout.\n\n";
    out << "| pilot | goals | median | p90 | timeouts | wall contacts |\n| --- | --- | --- | --- | --- | --- |\n";
    for (const Trial& t : trials) out << "| " << t.controller << " | " << trialColumns(t.all()) << " |\n";
    out << "\nBy level, the pilots:\n\n| level | pilot | goals | median | p90 | timeouts | wall contacts |\n"
        << "| --- | --- | --- | --- | --- | --- | --- |\n";
    for (int level = 0; level < levels; ++level) {
        for (const Trial& t : trials) {
            if (!isPilot(t.controller)) continue;
            out << "| " << level << " " << setup.levelNames[static_cast<std::size_t>(level)] << " | " << t.controller << " | "
                << trialColumns(t.levels[static_cast<std::size_t>(level)]) << " |\n";
        }
    }

    for (const Trial& t : trials) {
        if (!isPilot(t.controller)) continue;
        const TrialFigures all = t.all();
        // Only hard has targets for its ratios; the other pilots are held to the timeouts and wall
        // contacts below.
        if (t.controller == "hard") {
            const double m = median(all.ratios), p90 = percentile(all.ratios, 0.9);
            report.check("hard time trials, median", number(m), m <= 1.4, "1.4");
            report.check("hard time trials, p90", number(p90), p90 <= 2.0, "2.0");
        }
        std::string where;  // the levels that timed out
        for (int level = 0; level < levels; ++level) {
            const int n = t.levels[static_cast<std::size_t>(level)].timeouts;
            // The first entry opens the bracket and later ones add a comma, as in " (name 2, name
            // 1)"; it is closed below only if it was opened.
            if (n > 0) where += (where.empty() ? " (" : ", ") + setup.levelNames[static_cast<std::size_t>(level)] + " " + std::to_string(n);
        }
        if (!where.empty()) where += ")";
        // Timeouts add no ratio, so the median and p90 do not show them and they need a check of
        // their own.
        report.check(t.controller + " time trials, timeouts", std::to_string(all.timeouts) + where, all.timeouts == 0, "0");
        report.check(t.controller + " time trials, wall contacts", std::to_string(all.wallContacts), all.wallContacts == 0, "0");
    }
}

}  // namespace rvx::arena
