#include "bot/truce.h"

#include <cstdlib>

#include "match/ammo.h"
#include "match/flight.h"

namespace rvx::bot {
namespace {

constexpr int TopSpeed = SpeedLimit / 10;  // whole pixels a frame on each axis
// Frames a shot fired just before a re-entry may take to meet the pilot at close quarters.
constexpr int ShotsStillFlying = 20;
// The rows a shot may fly on and still meet him: his box reaches 4 rows above his reference point
// and 2 below, and a shot flies on its shooter's row.
constexpr int RowsAbove = 4, RowsBelow = 2;

bool comesAtHim(const SeenShot& shot, const Player& own) {
    const bool towards = shot.direction == 1 ? shot.x < own.px : shot.x > own.px;
    return towards && shot.y >= own.py - RowsAbove && shot.y <= own.py + RowsBelow;
}

bool flownOnFrom(const SeenShot& shot, const Seen& before) {
    const int from = shot.direction == 1 ? shot.x - ShotSpeed : shot.x + ShotSpeed;
    for (int i = 0; i < before.shotCount; ++i) {
        const SeenShot& b = before.shots[i];
        if (b.direction == shot.direction && b.y == shot.y && std::abs(b.x - from) <= 1) return true;
    }
    return false;
}

// Whether a helicopter that left (x, y) `frames` ago could have fired this shot since: he flies
// at most 6 pixels a frame on each axis, and the shot 7 from where he fired it along his row.
bool firedSinceLeaving(const SeenShot& shot, int x, int y, int frames) {
    constexpr int Slack = 8;  // a shot leaves up to 7 pixels off his reference point; an overview marker's error
    return std::abs(shot.y - y) <= TopSpeed * frames + Slack && std::abs(shot.x - x) <= ShotSpeed * frames + Slack;
}

}  // namespace

bool newShotAtHim(const Seen& seen, const Seen& before, const SeenPlace* from, int frames) {
    for (int i = 0; i < seen.shotCount; ++i) {
        const SeenShot& shot = seen.shots[i];
        if (!comesAtHim(shot, seen.own) || flownOnFrom(shot, before)) continue;
        if (from == nullptr || firedSinceLeaving(shot, from->x, from->y, frames)) return true;
    }
    return false;
}

void Truce::observe(const Seen& now, const Seen& late, const Seen* beforeLate, int lateAge, int frame) {
    // The frags counters rise at a re-entry, whatever took the energy: his own for the other's.
    if (ownFrags_ >= 0 && now.own.frags > ownFrags_) {
        otherUntil_ = frame + TruceFrames;
        since_ = frame;
    }
    if (otherFrags_ >= 0 && now.otherFrags > otherFrags_) {
        ownUntil_ = frame + TruceFrames;
        since_ = frame;
    }
    // Hit, he knows he was fired at, though the shot that hit him was never in the picture he
    // reacts to: at close quarters a shot meets him sooner than that. After the other's re-entry
    // only once a shot he fired before it has had its time to meet the pilot.
    const bool hit = ownEnergy_ >= 0 && now.own.energy < ownEnergy_ && now.otherFrags == otherFrags_;
    ownFrags_ = now.own.frags;
    otherFrags_ = now.otherFrags;
    ownEnergy_ = now.own.energy;
    if (hit && (frame < ownUntil_ || frame - since_ > ShotsStillFlying)) otherUntil_ = ownUntil_ = -1;
    // Only what was fired since ends it: the picture the pilot reacts to may be older, and shots
    // fired before a re-entry fly on after it. Of the other's re-entry that is told by where the
    // shot is: near enough his base for him to have fired it since he came back there.
    const int sinceLate = frame - lateAge - since_;
    if (!holdsFire(frame) || sinceLate < 0 || beforeLate == nullptr) return;
    const SeenPlace* from = otherIsFresh(frame) && !(frame < ownUntil_) ? &now.otherHome : nullptr;
    if (newShotAtHim(late, *beforeLate, from, sinceLate + 1)) otherUntil_ = ownUntil_ = -1;
}

}  // namespace rvx::bot
