// The arena's figures gathered per cell of the matrix, and the tables printed from them.
#pragma once

#include <string>
#include <vector>

#include "arena/arena_match.h"

namespace rvx::arena {

// One pairing in one mode: A is the controller the row is about.
struct Cell {
    std::string a, b;
    int mode = 0;
    std::vector<MatchFigures> asOne;  // A flew player 1
    std::vector<MatchFigures> asTwo;  // A flew player 2
};

struct CellSummary {
    int matches = 0;
    double aWins = 0;            // a draw counts half
    double aWinsAsOne = 0, aWinsAsTwo = 0;
    double aPoints = 0, bPoints = 0;  // a minute
    double aFrags = 0, bFrags = 0;    // a minute
    double aShotFrags = 0, bShotFrags = 0;  // a minute: the frags shots made, not the other's walls
    double aFirst = -1;              // Race: share of heats A touched first
    double aHitRatio = 0, bHitRatio = 0;
    double aWalls = 0, bWalls = 0;   // a minute
    double fraglessShare = 0;        // matches without a frag, per minute of play
    long aFragCount = 0, bFragCount = 0;  // frags of all the cell's matches
    long aFreshFrags = 0, bFreshFrags = 0;  // of them, frags on a fresh re-entry of the other
};
// The share of a side's frags that were on a fresh re-entry; 0 without frags.
double freshShare(long fresh, long frags);
CellSummary summarize(const Cell& cell);

struct Trial {
    std::string controller;
    std::vector<TrialFigures> levels;  // by level
    TrialFigures all() const;          // of every level together
};

struct CostSummary {
    double mean = 0, p99 = 0, max = 0;
};
CostSummary summarizeCosts(std::vector<float> costs);

std::string modeName(int mode);
double median(std::vector<double> values);
double percentile(std::vector<double> values, double share);

}  // namespace rvx::arena
