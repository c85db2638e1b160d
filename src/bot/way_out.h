// A way out for a pilot the one-move controller leaves where he is: under a ceiling with the goal
// a few pixels off, in a pocket every single move overshoots, or circling a goal tucked under an
// overhang. A best-first search over sequences of moves, each held for the minimum hold and tried
// out with the flight rules, every one of them braking to rest off the walls, from a helicopter at
// rest; spread over passes, a few expansions at a time. Slow moves (a speed cap of one push) let
// him creep where a full push carries too far.
#pragma once

#include <cstdint>
#include <vector>

#include "bot/controller.h"
#include "bot/rollout.h"

namespace rvx::bot {

struct Step {
    Intent intent;
    SpeedCap cap;
};

class WayOut {
public:
    static constexpr int MaxNodes = 600;
    static constexpr int MaxDepth = 12;

    // A search from `start`, which must be at rest, for a sequence of moves that ends nearer the
    // objective by at least `progress` (in its score), or touches its box.
    void begin(const Player& start, int hold, SpeedCap cap, double progress);
    // Expands up to `budget` more nodes; true once it is over, found or not.
    bool search(const Objective& objective, const WallGrid& walls, int budget);
    bool found() const { return !steps_.empty(); }
    // The moves found, first move first; empty when none does better than where he stands.
    const std::vector<Step>& steps() const { return steps_; }

private:
    struct Node {
        Player state;   // where the hold of its move ends
        Step step;      // the move that led here
        int parent = -1;
        int depth = 0;
        double score = 0;  // of the move's rollout: where it comes to rest
        bool expanded = false;
    };
    void finishWith(int node);
    bool seenBefore(const Player& p);

    Player start_;
    int hold_ = 2;
    SpeedCap cap_;
    double progress_ = 0, rootScore_ = 0;
    bool searching_ = false;
    bool rootScored_ = false;
    std::vector<Node> nodes_;
    std::vector<std::uint64_t> visited_;
    std::vector<Step> steps_;
    int best_ = -1;
};

}  // namespace rvx::bot
