#include "bot/pilot.h"

#include <algorithm>
#include <cmath>

#include "bot/controller.h"
#include "bot/fire_rules.h"
#include "match/ammo.h"

namespace rvx::bot {
namespace {

// Cells a pass spends on fields under construction: a field of the whole level takes a few passes.
constexpr int FieldCellsPerPass = 2000;
// A pilot whose objective's score has not bettered by ProgressScore in StallFrames is getting
// nowhere; one with a score of ArrivedScore or less is there, unless there is a box to touch. A way out must better it by
// WayOutProgress, a few cells, and expands WayOutNodesPerPass nodes a pass.
constexpr int StallFrames = 140;
constexpr double ProgressScore = 8, ArrivedScore = 8, WayOutProgress = 24;
constexpr int WayOutNodesPerPass = 3;
// Coming at him: nearer than ChargeReach pixels, on a course within about 35 degrees of him.
constexpr double ChargeReach = 96, ChargeCosine = 0.8;

// He is near and flying at the pilot: within a view's width, at a pixel a frame or more, heading
// at him.
bool comesAt(const RivalEstimate& r, const Player& own) {
    const double dx = own.px - r.x, dy = own.py - r.y;
    const double distance = std::hypot(dx, dy), speed = std::hypot(r.vx, r.vy);
    if (distance > ChargeReach || speed < 1) return false;
    return (r.vx * dx + r.vy * dy) / (speed * distance) > ChargeCosine;
}

}  // namespace

Pilot::Pilot(Level level, std::uint64_t seed) : profile_(profileOf(level)), seed_(seed), random_(seed) {}

void Pilot::forget() {
    random_ = PilotRandom(seed_);
    history_.clear();
    // A new match may be on another level: it is read again.
    levelKnown_ = false;
    memory_ = Memory{};
    truce_.forget();
    intent_ = Intent{};
    cap_ = SpeedCap{};
    holdLeft_ = 0;
    progressKey_ = 0;
    escape_ = Escape::none;
    frame_ = 0;
    aimError_ = 0;
    linedUp_ = false;
    takingThisChance_ = false;
    fireLeft_ = 0;
    arrivals_.fill(0);
}

int Pilot::shotsUnderWay() const {
    int count = 0;
    for (const int arrival : arrivals_) count += arrival >= frame_ ? 1 : 0;
    return count;
}

bool Pilot::fireNow(const Seen& now, const WallGrid& walls, const LatePicture& picture, const Plan& plan, int facing) {
    if (!plan.shoot) {
        fireLeft_ = 0;
        linedUp_ = false;
        return false;
    }
    const RivalEstimate& r = picture.rival;
    const Player& own = now.own;
    // Where he will be when the shot gets there.
    const double flight = std::max(0.0, std::abs(r.x - own.px) - ShotSpeed) / ShotSpeed + 1;
    // Shots on their way that would bring him down are enough: the rest would meet him as he
    // comes back at his base, where he stood, before he has seen he is back.
    const int enough = std::max(0, now.otherEnergy) / ShotDamage + 1;
    const int arrival = frame_ + static_cast<int>(flight) + 2;
    if (shotsUnderWay() >= enough) {
        fireLeft_ = 0;
        return false;
    }
    if (fireLeft_ > 0) {
        --fireLeft_;
        return fired(arrival);
    }
    FireSight sight;
    sight.shooterX = own.px;
    sight.shooterY = own.py;
    sight.facing = facing;
    sight.targetX = r.x + r.vx * flight;
    sight.targetY = r.y + (profile_.leads ? r.vy * flight : 0) + aimError_;
    sight.bandShrink = r.exact ? 0 : 1.5;
    const bool lined = inLineOfFire(sight, walls);
    // Each time he comes into line the chance is taken or let go as a whole; a long spell in line
    // is a new chance every half second.
    if (lined && (!linedUp_ || frame_ % AimRedrawFrames == 0)) takingThisChance_ = random_.uniform() < profile_.fireChance;
    linedUp_ = lined;
    if (!lined || !takingThisChance_) return false;
    fireLeft_ = FirePressFrames - 1;
    return fired(arrival);
}

bool Pilot::fired(int arrival) {
    arrivals_[static_cast<std::size_t>(frame_) % arrivals_.size()] = arrival;
    return true;
}

bool Pilot::stalled(const Choice& choice, const Plan& plan, const Player& own) {
    const std::uint64_t key = objectiveKey(plan.objective);
    // A box to touch is reached only by touching it: a few pixels short is short.
    const bool arrived = !plan.objective.touchEnds && choice.score <= ArrivedScore;
    if (key == 0 || arrived) {
        progressKey_ = 0;
        return false;
    }
    // Not one move gets anywhere from where he rests: no use waiting for one.
    const bool noMoveAtRest = own.vx == 0 && own.vy == 0 && !choice.canMove;
    if (key != progressKey_ || choice.score < bestScore_ - ProgressScore) {
        progressKey_ = key;
        bestScore_ = choice.score;
        lastProgress_ = frame_;
        return noMoveAtRest;
    }
    return noMoveAtRest || frame_ - lastProgress_ >= StallFrames;
}

void Pilot::startWayOut(const Player& own, int hold, SpeedCap cap) {
    // At rest and pressing nothing, so that the search's start stays where he is.
    escape_ = Escape::searching;
    wayOut_.begin(own, hold, cap, WayOutProgress);
    intent_ = Intent{};
    cap_ = cap;
    holdLeft_ = 0;
}

void Pilot::chooseMove(const Seen& now, const Plan& plan, const WallGrid& walls, bool whereExpected) {
    const Player& own = now.own;
    const bool atRest = own.vx == 0 && own.vy == 0;
    const int hold = profile_.minimumHold;
    SpeedCap cap{profile_.speedCap, profile_.speedCap};
    cap.x = std::min(cap.x, plan.sideCap);
    cap.y = std::min(cap.y, plan.climbCap);
    holdLeft_ = hold - 1;
    if (escape_ != Escape::none && (!whereExpected || objectiveKey(plan.objective) != progressKey_)) escape_ = Escape::none;
    if (escape_ == Escape::following) {
        if (nextStep_ < wayOut_.steps().size()) {
            intent_ = wayOut_.steps()[nextStep_].intent;
            cap_ = wayOut_.steps()[nextStep_].cap;
            ++nextStep_;
            return;
        }
        // Out: the controller takes over where braking is sure to be safe, afresh.
        escape_ = Escape::none;
        lastProgress_ = frame_;
        progressKey_ = 0;
    }
    if (escape_ == Escape::braking && atRest) startWayOut(own, hold, cap);
    if (escape_ == Escape::searching) {
        intent_ = Intent{};
        holdLeft_ = 0;
        if (wayOut_.search(plan.objective, walls, WayOutNodesPerPass)) {
            escape_ = wayOut_.found() ? Escape::following : Escape::none;
            nextStep_ = 0;
            // Found or not, the controller gets its time again before the next search.
            lastProgress_ = frame_;
        }
        return;
    }
    if (escape_ == Escape::braking) {
        intent_ = Intent{Push::brake, Push::brake};
        cap_ = cap;
        return;
    }
    const Choice choice = chooseIntent(own, plan.objective, intent_, hold, cap, walls);
    // Held for the whole hold it was tried out with, even when it is the move held already:
    // only then is braking at its end sure to stay off the walls.
    intent_ = choice.intent;
    cap_ = cap;
    if (!stalled(choice, plan, own)) return;
    if (atRest) {
        startWayOut(own, hold, cap);
    } else {
        // The brake the last move was tried out with is safe: to rest, then search.
        escape_ = Escape::braking;
        intent_ = Intent{Push::brake, Push::brake};
    }
}

PilotKeys Pilot::decide(const Seen& now) {
    if (now.hasLevel && (!levelKnown_ || !(planner_.graph().walls() == now.walls))) {
        planner_.reset(now.walls);
        levelKnown_ = true;
        findWaitingSpot(now.walls, memory_);
    }
    ++frame_;
    history_.push(now);
    // Getting his bearings on a new level takes a few passes; meanwhile he presses nothing.
    if (!levelKnown_ || !planner_.ready()) {
        planner_.work(FieldCellsPerPass);
        return PilotKeys{};
    }
    const WallGrid& walls = planner_.graph().walls();
    if (profile_.aimError > 0 && frame_ % AimRedrawFrames == 1) {
        aimError_ = random_.between(-profile_.aimError, profile_.aimError);
    }
    const LatePicture picture = history_.picture(profile_.reaction, walls);
    // The pass before the late picture, when the history reaches that far back.
    const Seen* beforeLate = picture.age + 1 < history_.size() ? &history_.ago(picture.age + 1) : nullptr;
    truce_.observe(now, *picture.late, beforeLate, picture.age, frame_);
    if (comesAt(picture.rival, now.own)) truce_.heComesAtHim();
    const Situation situation{now, walls, picture, profile_, frame_, aimError_, truce_.otherIsFresh(frame_),
                              truce_.holdsFire(frame_)};
    const Plan plan = planFor(situation, memory_, planner_, random_);

    // A helicopter that is not where the last keys took it (put back at its base, or the match
    // begun afresh) gets a new move at once: the one it held was tried out from elsewhere.
    const bool whereExpected = now.own.x10 == expected_.x10 && now.own.y10 == expected_.y10 && now.own.vx == expected_.vx &&
                               now.own.vy == expected_.vy;
    if (holdLeft_ > 0 && whereExpected) {
        --holdLeft_;
    } else {
        chooseMove(now, plan, walls, whereExpected);
    }
    PilotKeys keys;
    keys.stick = keysFor(intent_, now.own, cap_);
    expected_ = now.own;
    flyOneFrame(expected_, keys.stick, walls);
    // The facing the shot leaves with: the horizontal keys of this pass turn him first.
    const int facing = keys.stick.right ? 1 : keys.stick.left ? 0 : now.own.facing;
    keys.fire = fireNow(now, walls, picture, plan, facing);
    planner_.work(FieldCellsPerPass);
    return keys;
}

}  // namespace rvx::bot
