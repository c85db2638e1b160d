#include "bot/controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bot/fire_rules.h"

namespace rvx::bot {
namespace {

constexpr double Reached = -10000;   // the score of getting into the box at once
constexpr double PerFrameLater = 10;  // and what each frame later costs
constexpr double KeepBonus = 0.5;
constexpr int AwayLead = 20;  // frames his guessed course is carried on

double distanceToBox(double x, double y, const Box& b) {
    const double dx = x < b.x0 ? b.x0 - x : x > b.x1 ? x - b.x1 : 0;
    const double dy = y < b.y0 ? b.y0 - y : y > b.y1 ? y - b.y1 : 0;
    return std::sqrt(dx * dx + dy * dy);
}

Box shifted(const Box& b, double dx, double dy) {
    const int sx = static_cast<int>(std::lround(dx)), sy = static_cast<int>(std::lround(dy));
    return Box{b.x0 + sx, b.y0 + sy, b.x1 + sx, b.y1 + sy};
}

// A shot meets the helicopter's hit box: 15 x 7 from 4 left of and above the reference point.
bool shotMeets(double shotX, int shotY, int px, int py) {
    return shotY >= py - 4 && shotY <= py + 2 && shotX >= px - 4 && shotX <= px + 10;
}

double shotCost(const Rollout& r, const Objective& o) {
    double cost = 0;
    for (int i = 0; i < o.shotCount; ++i) {
        const ShotAhead& s = o.shots[i];
        const double step = s.direction == 0 ? -7.0 : 7.0;
        for (int f = 0; f < r.frames; ++f) {
            // path[f] is matched with the shot after f + 1 steps: one at x = 100 going left is at
            // 93 for path[0]. The break charges each shot once at most.
            if (shotMeets(s.x + step * (f + 1), s.y, r.path[f].x, r.path[f].y)) {
                cost += o.shotPenalty;
                break;
            }
        }
    }
    return cost;
}

// Charges the closest moment only, not the sum over frames: with a radius of 40, coming within 10
// costs 0.75 of awayWeight.
double awayCost(const Rollout& r, const Objective& o) {
    double worst = 0;
    bool touching = false;
    for (int f = 0; f < r.frames; ++f) {
        const int lead = std::min(f + 1, AwayLead);
        const double ax = o.awayX + o.awayVx * lead, ay = o.awayY + o.awayVy * lead;
        const double dx = r.path[f].x - ax, dy = r.path[f].y - ay;
        // Two 15 x 7 hit boxes overlap when their reference points are at most 14 apart across and
        // 6 down.
        touching = touching || (std::abs(dx) <= 14 && std::abs(dy) <= 6);
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < o.awayRadius) worst = std::max(worst, (o.awayRadius - d) / o.awayRadius);
    }
    const double touch = o.touchPenalty >= 0 ? o.touchPenalty : 2 * o.awayWeight;
    return o.awayWeight * worst + (touching ? touch : 0);
}

// Facing him once at rest: a helicopter faces the way of its last horizontal key, so the pilot
// that stops by pressing towards him is the one ready to fire.
double faceGain(const Rollout& r, const Objective& o) {
    const Player& p = r.atRest;
    const double gap = o.faceX - p.px;
    const bool facing = p.facing == 1 ? gap >= DeadZone : gap <= -DeadZone;
    const double dy = p.py - o.faceY;
    return facing && dy >= BandTop && dy <= BandBottom ? o.faceBonus : 0;
}

}  // namespace

double scoreOf(const Rollout& r, const Objective& o) {
    double extra = 0;
    if (o.shotCount > 0) extra += shotCost(r, o);
    if (o.keepAway) extra += awayCost(r, o);
    if (o.face) extra -= faceGain(r, o);
    if (o.hasBox && o.touchEnds) {
        for (int f = 0; f < r.frames; ++f) {
            const int lead = std::min(f + 1, o.boxLead);
            if (shifted(o.box, o.boxVx * lead, o.boxVy * lead).contains(r.path[f].x, r.path[f].y)) {
                return Reached + PerFrameLater * f + extra;
            }
        }
    }
    const double x = r.atRest.px, y = r.atRest.py;
    double way = 0;
    double straight = 0;
    if (o.hasBox) {
        const int lead = std::min(r.frames, o.boxLead);
        straight = distanceToBox(x, y, shifted(o.box, o.boxVx * lead, o.boxVy * lead));
    } else if (o.hasPoint) {
        straight = std::hypot(x - o.pointX, y - o.pointY);
    }
    if (o.field != nullptr) {
        way = o.field->atPixel(x + 0.5, y + 0.5);
        // Where the field does not reach (a nook it cannot step out of past a corner), the
        // straight way still tells nearer from further, for the search for a way out.
        if (way >= Unreached) way = 1e6 + straight;
        // Near the target the field's cells are coarse; the straight distance is finer.
        way = std::max(way, straight);
    } else {
        way = straight;
    }
    return way + extra;
}

Choice chooseIntent(const Player& own, const Objective& objective, Intent current, int hold, SpeedCap cap,
                    const WallGrid& walls) {
    Choice best;
    double bestScore = std::numeric_limits<double>::infinity();
    Intent longest = current;
    int longestClear = -1;
    bool anySafe = false;
    for (int n = 0; n < IntentCount; ++n) {
        const Intent intent = intentNumber(n);
        const Rollout r = rollOut(own, intent, hold, cap, walls);
        if (!r.safe()) {
            if (!anySafe && r.firstContact > longestClear) {
                longestClear = r.firstContact;
                longest = intent;
            }
            continue;
        }
        anySafe = true;
        if (r.atRest.x10 != own.x10 || r.atRest.y10 != own.y10) best.canMove = true;
        double score = scoreOf(r, objective);
        if (intent == current) score -= KeepBonus;
        if (score < bestScore) {
            bestScore = score;
            best.intent = intent;
        }
    }
    if (!anySafe) return Choice{longest, false, std::numeric_limits<double>::infinity(), false};
    best.score = bestScore;
    return best;
}

std::uint64_t objectiveKey(const Objective& o) {
    // A cell's number, one off the grid on every side included.
    auto cell = [](double x, double y) {
        const int column = std::clamp(static_cast<int>(std::floor(x / CellSize)), -1, WorldColumns) + 1;
        const int row = std::clamp(static_cast<int>(std::floor(y / CellSize)), -1, WorldRows) + 1;
        return static_cast<std::uint64_t>(row * (WorldColumns + 2) + column);
    };
    constexpr std::uint64_t Cells = (WorldColumns + 2) * (WorldRows + 2);
    if (o.hasBox) return 1 + 2 * (cell(o.box.x0, o.box.y0) * Cells + cell(o.box.x1, o.box.y1));
    if (o.hasPoint) return 2 + 2 * cell(o.pointX, o.pointY);
    return 0;
}

}  // namespace rvx::bot
