/*
 * Reduces per-match and per-goal figures to the averages, shares and percentiles that the reports
 * print. The summaries add up raw sums first and divide once at the end, so a rate or ratio comes
 * from the totals and is not a mean of means. Empty input is handled before any division, mostly
 * by returning zeros.
 */
#include "arena/arena_tables.h"

#include <algorithm>
#include <cmath>

#include "match/game_modes.h"

namespace rvx::arena {
namespace {

// 4205.16 frames, so a full match of MatchFrames (4205) counts as a hair under one minute.
constexpr double FramesPerMinute = 70.086 * 60;

double pointsOf(const MatchFigures& f, int side) { return f.side[side].points; }

}  // namespace

std::string modeName(int mode) {
    switch (mode) {
        case deathmatch: return "DM";
        case chase: return "Chase";
        case race: return "Race";
        case captureTheFlag: return "CTF";
        default: return "?";
    }
}

// Interpolates between the two nearest ranks of a sorted copy. For 10, 20, 30, 40 and share 0.9,
// at is 2.7, so the result is 30 + 10 * 0.7 = 37. The share must lie in 0..1, as it becomes an
// index. An empty list gives 0, which a caller cannot tell from a real 0.
double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double at = share * static_cast<double>(values.size() - 1);
    const std::size_t low = static_cast<std::size_t>(std::floor(at));
    // At share 1 low is already the last index; the min keeps high inside the array.
    const std::size_t high = std::min(values.size() - 1, low + 1);
    return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

CellSummary summarize(const Cell& cell) {
    CellSummary s;
    double minutes = 0;
    long shots = 0, hits = 0, bShots = 0, bHits = 0;
    long heats = 0, first = 0;
    double fragless = 0;
    // Adds one match as seen from A, whichever player A flew. Until the divisions below, the
    // fields of s hold plain sums.
    auto add = [&](const MatchFigures& f, int aSide, double& winsOnSide) {
        const int bSide = 1 - aSide;
        const double pa = pointsOf(f, aSide), pb = pointsOf(f, bSide);
        const double win = pa > pb ? 1 : pa == pb ? 0.5 : 0;
        s.aWins += win;
        winsOnSide += win;
        ++s.matches;
        minutes += f.frames / FramesPerMinute;
        s.aPoints += pa;
        s.bPoints += pb;
        s.aFrags += f.side[aSide].frags;
        s.bFrags += f.side[bSide].frags;
        s.aShotFrags += f.side[aSide].frags - f.side[aSide].wallFrags;
        s.bShotFrags += f.side[bSide].frags - f.side[bSide].wallFrags;
        s.aWalls += f.side[aSide].wallContacts;
        s.bWalls += f.side[bSide].wallContacts;
        // Kept as totals so that the ratio weighs each shot alike: 1 of 2 and 30 of 100 give 31 /
        // 102, not the mean of 50 % and 30 %.
        shots += f.side[aSide].shots;
        hits += f.side[aSide].hits;
        bShots += f.side[bSide].shots;
        bHits += f.side[bSide].hits;
        heats += f.heats;
        first += f.side[aSide].firstTouches;
        if (f.side[0].frags + f.side[1].frags == 0) fragless += 1;
        s.aFragCount += f.side[aSide].frags;
        s.bFragCount += f.side[bSide].frags;
        s.aFreshFrags += f.side[aSide].freshFrags;
        s.bFreshFrags += f.side[bSide].freshFrags;
    };
    for (const MatchFigures& f : cell.asOne) add(f, 0, s.aWinsAsOne);
    for (const MatchFigures& f : cell.asTwo) add(f, 1, s.aWinsAsTwo);
    if (s.matches == 0) return s;
    // Each seating has its own divisor, and either may be empty while the other is not.
    s.aWinsAsOne = cell.asOne.empty() ? 0 : s.aWinsAsOne / static_cast<double>(cell.asOne.size());
    s.aWinsAsTwo = cell.asTwo.empty() ? 0 : s.aWinsAsTwo / static_cast<double>(cell.asTwo.size());
    s.aWins /= s.matches;
    s.aPoints /= minutes;
    s.bPoints /= minutes;
    s.aFrags /= minutes;
    s.bFrags /= minutes;
    s.aShotFrags /= minutes;
    s.bShotFrags /= minutes;
    s.aWalls /= minutes;
    s.bWalls /= minutes;
    s.aHitRatio = shots > 0 ? static_cast<double>(hits) / static_cast<double>(shots) : 0;
    s.bHitRatio = bShots > 0 ? static_cast<double>(bHits) / static_cast<double>(bShots) : 0;
    // Without heats aFirst stays at -1, which keeps "no heats" apart from "never first".
    if (heats > 0) s.aFirst = static_cast<double>(first) / static_cast<double>(heats);
    s.fraglessShare = fragless / s.matches;
    return s;
}

double freshShare(long fresh, long frags) { return frags > 0 ? static_cast<double>(fresh) / static_cast<double>(frags) : 0; }

// Pools the ratios instead of averaging levels, so a median of the result is over goals, and a
// level with more ratios weighs more.
TrialFigures Trial::all() const {
    TrialFigures t;
    for (const TrialFigures& l : levels) {
        t.ratios.insert(t.ratios.end(), l.ratios.begin(), l.ratios.end());
        t.timeouts += l.timeouts;
        t.wallContacts += l.wallContacts;
    }
    return t;
}

CostSummary summarizeCosts(std::vector<float> costs) {
    CostSummary c;
    if (costs.empty()) return c;
    double sum = 0;
    for (float v : costs) sum += v;
    c.mean = sum / static_cast<double>(costs.size());
    std::sort(costs.begin(), costs.end());
    // Takes an actual cost, rounding the rank down, where percentile would interpolate: of 200
    // costs it is index 197 (0.99 * 199 = 197.01).
    c.p99 = costs[static_cast<std::size_t>(0.99 * static_cast<double>(costs.size() - 1))];
    c.max = costs.back();
    return c;
}

}  // namespace rvx::arena
