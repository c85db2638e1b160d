/*
 * Grows a tree of held moves from a start state, where a lower score is better. begin() plants the
 * root, and each search() call expands nodes up to its budget, keeping the tree for the next call
 * until one returns true. Scores from earlier calls are compared with new ones, so objective and
 * walls must stay the same throughout. The move list is filled only when a good enough place ends
 * the search.
 */
#include "bot/way_out.h"

#include <algorithm>

namespace rvx::bot {
namespace {

// A deeper sequence is dearer: among places alike, the nearer way.
constexpr double PerMove = 2;
// A push of one thrust: the helicopter creeps at 0.4 pixels a frame.
constexpr int CreepCap = 4;

// Speeds are cut to eight bits first, so a vy of -1 becomes 255 and leaves the fields above it
// alone.
std::uint64_t placeKey(const Player& p) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x10)) << 40) ^
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.y10)) << 16) ^
           (static_cast<std::uint64_t>(static_cast<std::uint8_t>(p.vx)) << 8) ^ static_cast<std::uint8_t>(p.vy);
}

}  // namespace

void WayOut::begin(const Player& start, int hold, SpeedCap cap, double progress) {
    start_ = start;
    hold_ = hold;
    cap_ = cap;
    progress_ = progress;
    searching_ = true;
    rootScored_ = false;
    nodes_.clear();
    nodes_.reserve(MaxNodes);
    visited_.clear();
    steps_.clear();
    best_ = -1;
    Node root;
    root.state = start;
    nodes_.push_back(root);
    visited_.push_back(placeKey(start));
}

bool WayOut::seenBefore(const Player& p) {
    const std::uint64_t key = placeKey(p);
    if (std::find(visited_.begin(), visited_.end(), key) != visited_.end()) return true;
    visited_.push_back(key);
    return false;
}

void WayOut::finishWith(int node) {
    searching_ = false;
    steps_.clear();
    // Node 0 is the root and has no move, so the walk stops there. Node 7 with parent 3, a child
    // of the root, gives moves 7, 3, then reversed.
    for (int n = node; n > 0; n = nodes_[static_cast<std::size_t>(n)].parent) steps_.push_back(nodes_[static_cast<std::size_t>(n)].step);
    std::reverse(steps_.begin(), steps_.end());
}

bool WayOut::search(const Objective& objective, const WallGrid& walls, int budget) {
    if (!searching_) return true;
    if (!rootScored_) {
        rootScore_ = scoreOf(rollOut(start_, Intent{}, hold_, cap_, walls), objective);
        nodes_[0].score = rootScore_;
        rootScored_ = true;
    }
    const SpeedCap creep{std::min(cap_.x, CreepCap), std::min(cap_.y, CreepCap)};
    for (; budget > 0; --budget) {
        // The most promising node not yet expanded.
        int open = -1;
        double openPriority = 0;
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            const Node& n = nodes_[i];
            if (n.expanded || n.depth >= MaxDepth) continue;
            // Score 50 at depth 3 counts 56 and waits behind score 53 at depth 1, which counts 55.
            const double priority = n.score + PerMove * n.depth;
            if (open < 0 || priority < openPriority) {
                open = static_cast<int>(i);
                openPriority = priority;
            }
        }
        // One expansion can add two children per intent, so room for all of them is checked
        // beforehand.
        if (open < 0 || nodes_.size() + 2 * IntentCount > static_cast<std::size_t>(MaxNodes)) {
            // Searched out: the best place found, if it is any better than where he is.
            if (best_ >= 0 && nodes_[static_cast<std::size_t>(best_)].score < rootScore_ - 1) finishWith(best_);
            searching_ = false;
            return true;
        }
        nodes_[static_cast<std::size_t>(open)].expanded = true;
        const Node parent = nodes_[static_cast<std::size_t>(open)];
        for (const SpeedCap cap : {cap_, creep}) {
            for (int i = 0; i < IntentCount; ++i) {
                const Step step{intentNumber(i), cap};
                const Rollout r = rollOut(parent.state, step.intent, hold_, cap, walls);
                // Safety is tested first, so an unsafe rollout does not mark its place as visited.
                if (!r.safe() || seenBefore(r.afterHold)) continue;
                Node child;
                child.state = r.afterHold;
                child.step = step;
                child.parent = open;
                child.depth = parent.depth + 1;
                child.score = scoreOf(r, objective);
                nodes_.push_back(child);
                const int index = static_cast<int>(nodes_.size()) - 1;
                if (best_ < 0 || child.score < nodes_[static_cast<std::size_t>(best_)].score) best_ = index;
                // The first child good enough ends the search: from a root score of 40 with
                // progress 10, a child at 30 is taken at once.
                if (child.score <= rootScore_ - progress_) {
                    finishWith(index);
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace rvx::bot
