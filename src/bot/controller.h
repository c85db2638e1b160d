// The pilot's hands: each move tried out with the flight rules, held for the minimum hold and then
// braked to rest; only moves whose every frame stays off the walls are taken, and of those the
// one that serves the objective best.
#pragma once

#include <cstdint>

#include "bot/fields.h"
#include "bot/late_picture.h"
#include "bot/rollout.h"
#include "bot/route_planner.h"

namespace rvx::bot {

// What a move is weighed by; lower scores are better.
struct Objective {
    // The way there: the field's value where the move comes to rest.
    const DistanceField* field = nullptr;
    // A box of reference points to get into, moving on by (boxVx, boxVy) a frame for up to
    // boxLead frames. With touchEnds, getting in is the job done, the sooner the better.
    bool hasBox = false;
    Box box;
    bool touchEnds = false;
    double boxVx = 0, boxVy = 0;
    int boxLead = 0;
    // A point to get to and stay at.
    bool hasPoint = false;
    double pointX = 0, pointY = 0;
    // Someone to keep clear of, moving on as guessed: a cost rising to awayWeight inside
    // awayRadius, and touchPenalty (twice awayWeight unless set) for touching him.
    bool keepAway = false;
    double awayX = 0, awayY = 0, awayVx = 0, awayVy = 0;
    double awayRadius = 0, awayWeight = 0;
    double touchPenalty = -1;
    // Come to rest facing him, on a row that hits him, outside the dead zone.
    bool face = false;
    double faceX = 0, faceY = 0;
    double faceBonus = 8;
    // Shots to keep out of.
    const ShotAhead* shots = nullptr;
    int shotCount = 0;
    double shotPenalty = 40;
};

double scoreOf(const Rollout& rollout, const Objective& objective);

struct Choice {
    Intent intent;
    bool safe = true;  // false when no move stays off the walls: then the one that stays off longest
    double score = 0;  // the chosen move's
    bool canMove = false;  // some move that gets anywhere stays off the walls
};

// What the objective is after, to tell one objective from the next: the cells of its box or point.
// 0 for an objective with nothing to get to (keeping away only).
std::uint64_t objectiveKey(const Objective& objective);

// The best of the sixteen moves. The one held now gets a small bonus, so the pilot does not
// waver between two alike.
Choice chooseIntent(const Player& own, const Objective& objective, Intent current, int hold, SpeedCap cap,
                    const WallGrid& walls);

}  // namespace rvx::bot
