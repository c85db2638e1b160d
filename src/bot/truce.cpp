#include "bot/truce.h"

#include <cstdlib>

namespace rvx::bot {
namespace {

constexpr int ShotStep = 7;
// The rows a shot may fly on and still meet him (his box reaches 4 rows up and 2 down), and a
// row more each way: a shot near enough to make him duck counts as fired at him.
constexpr int RowsAbove = 5, RowsBelow = 3;

bool comesAtHim(const SeenShot& shot, const Player& own) {
    const bool towards = shot.direction == 1 ? shot.x < own.px : shot.x > own.px;
    return towards && shot.y >= own.py - RowsAbove && shot.y <= own.py + RowsBelow;
}

bool flownOnFrom(const SeenShot& shot, const Seen& before) {
    const int from = shot.direction == 1 ? shot.x - ShotStep : shot.x + ShotStep;
    for (int i = 0; i < before.shotCount; ++i) {
        const SeenShot& b = before.shots[i];
        if (b.direction == shot.direction && b.y == shot.y && std::abs(b.x - from) <= 1) return true;
    }
    return false;
}

}  // namespace

bool newShotAtHim(const Seen& seen, const Seen& before) {
    for (int i = 0; i < seen.shotCount; ++i) {
        const SeenShot& shot = seen.shots[i];
        if (comesAtHim(shot, seen.own) && !flownOnFrom(shot, before)) return true;
    }
    return false;
}

void Truce::observe(const Seen& now, const Seen& late, const Seen& beforeLate, int lateAge, int frame) {
    // The frags counter rises when the other helicopter re-enters, whatever took his energy.
    if (ownFrags_ >= 0 && now.own.frags > ownFrags_) {
        freshUntil_ = frame + TruceFrames;
        since_ = frame;
    }
    ownFrags_ = now.own.frags;
    // Only what he fired after he came back ends it: the picture the pilot reacts to may be older.
    const bool seenSinceReentry = frame - lateAge >= since_;
    // So does taking the flag: a carrier is in the game again.
    const bool heCarries = late.flagCarried && !late.ownCarriesFlag;
    if (otherIsFresh(frame) && seenSinceReentry && (heCarries || newShotAtHim(late, beforeLate))) freshUntil_ = -1;
}

}  // namespace rvx::bot
