/*
 * Plays every pairing of pilot levels on each map level and clock, then reports the matches that
 * ended with no heat decided. The job number alone fixes the pairing, level and clock; the playing
 * pass and the reporting pass both decode it through Where, so the printed seeds are the ones that
 * were flown. Workers leave only heat counts behind, and the report is written after runJobs has
 * joined them.
 */
#include "arena/race_decides.h"

#include <iostream>
#include <iterator>
#include <mutex>

#include "match/game_modes.h"

namespace rvx::arena {
namespace {

constexpr int FirstSeed = 100;  // apart from the matrix's seeds

struct RacePairing {
    const char* a;
    const char* b;
};
constexpr RacePairing Pairings[] = {{"hard", "normal"}, {"normal", "easy"}, {"hard", "easy"},
                                    {"hard", "hard"},   {"normal", "normal"}, {"easy", "easy"}};
constexpr int PairingCount = static_cast<int>(std::size(Pairings));

// Where a match was played, enough to play it again: A flies player 1 on even clocks.
struct Where {
    int level, clock;
    // 0 when A flies player 1, 1 when A flies player 2; it also indexes A's figures in the match
    // result.
    int side() const { return clock % 2; }
    int seed() const { return FirstSeed + clock; }
    double timeOfDay() const { return timeOfDayFor(seed(), level); }
    std::uint64_t seedOfA() const { return pilotSeed(seed(), level, side()); }
    // B takes the other side's seed plus an offset. On clock 3 the seed is 103 and A is on side 1,
    // so A gets pilotSeed(103, level, 1) and B pilotSeed(103, level, 0) + 77.
    std::uint64_t seedOfB() const { return pilotSeed(seed(), level, 1 - side()) + 77; }
};

}  // namespace

void runRaceDecides(const RunSetup& setup, int clocks, Report& report) {
    // Jobs run by pairing, then level, then clock. With 10 levels and 4 clocks this is 40, and job
    // 87 is pairing 2, level 1, clock 3.
    const int perPairing = setup.levels() * clocks;
    std::vector<int> heats(static_cast<std::size_t>(PairingCount * perPairing));
    // Guards only the match listing on std::cout; each job writes its own element of heats and
    // needs no lock.
    std::mutex lock;
    auto whereOf = [&](int job) { return Where{job % perPairing / clocks, job % clocks}; };
    runJobs(static_cast<int>(heats.size()), setup.threads, [&](Arena& arena, int job) {
        const RacePairing& p = Pairings[job / perPairing];
        const Where w = whereOf(job);
        auto a = makeController(p.a, w.seedOfA());
        auto b = makeController(p.b, w.seedOfB());
        Controller& one = w.side() == 0 ? *a : *b;
        Controller& two = w.side() == 0 ? *b : *a;
        const MatchFigures f = arena.play(w.level, race, one, two, w.timeOfDay(), MatchFrames, false);
        heats[static_cast<std::size_t>(job)] = f.heats;
        if (setup.listMatches) {
            // Held for the whole line, so that lines from different workers do not mix. They
            // appear in the order the matches finish, not in job order.
            std::lock_guard<std::mutex> guard(lock);
            std::cout << "Race " << p.a << " vs " << p.b << " (heats): level " << w.level << " clock " << number(w.timeOfDay(), 0)
                      << " A as player " << w.side() + 1 << ": heats " << f.heats << ", points " << f.side[w.side()].points
                      << " : " << f.side[1 - w.side()].points << "\n";
        }
    });

    std::ostringstream& out = report.text;
    out << "\n### Race between pilots\n\nOne-minute Races on every level, " << clocks
        << " clocks a level (A flies player 1 at the even ones); the matches in which no heat was decided.\n\n"
        << "| A vs B | matches | without a decided heat | where (level, time of day) |\n| --- | --- | --- | --- |\n";
    int undecided = 0;
    // Filled while the table rows are written and printed after them, since a list item between
    // two rows would end the table.
    std::ostringstream replay;
    for (int i = 0; i < PairingCount; ++i) {
        const RacePairing& p = Pairings[i];
        int none = 0;
        std::string where;
        for (int k = 0; k < perPairing; ++k) {
            if (heats[static_cast<std::size_t>(i * perPairing + k)] > 0) continue;
            // k lacks the pairing's offset, but whereOf drops that anyway: perPairing is a
            // multiple of clocks, so level and clock come out as they did for the full job number.
            const Where w = whereOf(k);
            const std::string& name = setup.levelNames[static_cast<std::size_t>(w.level)];
            ++none;
            where += (where.empty() ? "" : ", ") + std::to_string(w.level) + " " + name + " " + number(w.timeOfDay(), 0);
            replay << "- " << p.a << " vs " << p.b << ": level " << w.level << " (" << name << "), time of day "
                   << number(w.timeOfDay(), 0) << " s, A as player " << w.side() + 1 << ", pilot seeds A "
                   << w.seedOfA() << ", B " << w.seedOfB() << "\n";
        }
        undecided += none;
        out << "| " << p.a << " vs " << p.b << " | " << perPairing << " | " << none << " | " << where << " |\n";
    }
    if (undecided > 0) {
        out << "\nTo set one up in the real program: the level's index in the levels menu and the time of day as a script's"
            << " `clock`; the pilot seeds are the arena's.\n\n"
            << replay.str();
    }
    // The total covers all pairings, and a single undecided match misses the target.
    report.check("Race between pilots, matches without a decided heat",
                 std::to_string(undecided) + " of " + std::to_string(PairingCount * perPairing), undecided == 0, "0");
}

}  // namespace rvx::arena
