/*
 * Predicts one helicopter's flight from keys alone. keysFor turns an intent into keys anew each
 * frame, because a push or brake depends on the speed of that moment; flyOneFrame applies them to
 * the given helicopter, and rollOut repeats both on a copy through the hold and the braking.
 */
#include "bot/rollout.h"

#include "match/flight.h"

namespace rvx::bot {
namespace {

// The match's steer() reads the kit's keys; this is the same rule on keys given.
void steerWith(Player& p, StickKeys keys) {
    if (keys.left) {
        p.vx -= Thrust;
        p.facing = 0;
    }
    if (keys.right) {
        p.vx += Thrust;
        p.facing = 1;
    }
    if (keys.up) p.vy -= Thrust;
    if (keys.down) p.vy += Thrust;
}

// The keys of one axis: {towards negative, towards positive}.
struct AxisKeys {
    bool negative = false, positive = false;
};

AxisKeys axisKeys(Push push, int velocity, int speedCap) {
    switch (push) {
        // The whole thrust must fit under the cap; a helicopter already past it gets no key rather
        // than a brake.
        case Push::negative: return {velocity - Thrust >= -speedCap, false};
        case Push::positive: return {false, velocity + Thrust <= speedCap};
        case Push::brake: return {velocity > 0, velocity < 0};
        case Push::none: break;
    }
    return {};
}

}  // namespace

bool flyOneFrame(Player& p, StickKeys keys, const WallGrid& walls) {
    // The frame remembers the positions it began from (step 24 of the frame before).
    p.prevX10 = p.x10;
    p.prevY10 = p.y10;
    p.prevPx = p.px;
    p.prevPy = p.py;
    steerWith(p, keys);
    limitSpeedAndMove(p);
    holdInsideWorld(p);
    takeWholePixels(p);
    if (!walls.solidAtPixel(p.px, p.py)) return false;
    // Place and speed are undone, but the new facing stays.
    p.x10 = p.prevX10;
    p.y10 = p.prevY10;
    p.px = p.prevPx;
    p.py = p.prevPy;
    p.vx = 0;
    p.vy = 0;
    return true;
}

// The low two bits are x, the rest y: 6 gives x positive and y none. n must stay in 0 to 15.
Intent intentNumber(int n) { return Intent{static_cast<Push>(n % 4), static_cast<Push>(n / 4)}; }

StickKeys keysFor(Intent intent, const Player& p, SpeedCap cap) {
    const AxisKeys x = axisKeys(intent.x, p.vx, cap.x);
    const AxisKeys y = axisKeys(intent.y, p.vy, cap.y);
    return StickKeys{x.negative, x.positive, y.negative, y.positive};
}

Rollout rollOut(const Player& start, Intent intent, int hold, SpeedCap cap, const WallGrid& walls) {
    Rollout r;
    Player p = start;
    const Intent brake{Push::brake, Push::brake};
    for (int f = 0; f < Rollout::MaxFrames; ++f) {
        const bool holding = f < hold;
        // Rest counts only after the hold, so a move from a standstill is still held in full.
        if (!holding && p.vx == 0 && p.vy == 0) break;
        if (flyOneFrame(p, keysFor(holding ? intent : brake, p, cap), walls) && r.firstContact < 0) {
            r.firstContact = f;
        }
        r.path[f] = {static_cast<std::int16_t>(p.px), static_cast<std::int16_t>(p.py)};
        r.frames = f + 1;
        // hold must not exceed MaxFrames, or afterHold would keep its default.
        if (f + 1 == hold) r.afterHold = p;
    }
    if (hold <= 0) r.afterHold = start;
    r.atRest = p;
    return r;
}

}  // namespace rvx::bot
