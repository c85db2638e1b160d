// The pilot's own flight model: one helicopter alone, moved by the match's own flight steps, and
// the rollouts the controller weighs its moves with.
#pragma once

#include <array>
#include <cstdint>

#include "bot/wall_grid.h"
#include "game/game.h"

namespace rvx::bot {

struct StickKeys {
    bool left = false, right = false, up = false, down = false;
    bool operator==(const StickKeys&) const = default;
};

// One frame of the helicopter's flight as the play frame makes it: the direction keys (step 2 or
// 3), the speed limit and move, the world's limits, whole pixels (5-7) and the wall test (8),
// which puts a reference point on a solid cell back where the frame began and stops it. True when
// that happened. Energy is not counted.
bool flyOneFrame(Player& helicopter, StickKeys keys, const WallGrid& walls);

// What the pilot does on one axis during a move.
enum class Push : std::uint8_t { negative, none, positive, brake };

// A move: a push on each axis, held for the minimum hold.
struct Intent {
    Push x = Push::none, y = Push::none;
    bool operator==(const Intent&) const = default;
};
constexpr int IntentCount = 16;
Intent intentNumber(int n);

// Tenths of a pixel a frame a push may take the speed to, on each axis.
struct SpeedCap {
    int x = 60, y = 60;
    bool operator==(const SpeedCap&) const = default;
};

// The keys of an intent for the helicopter as it is now. A push never takes the speed past the
// cap; a brake presses against the motion and lets go at rest.
StickKeys keysFor(Intent intent, const Player& helicopter, SpeedCap cap);

// A move tried out: held for `hold` frames, then braked on both axes until at rest.
struct Rollout {
    static constexpr int MaxFrames = 32;
    struct Point {
        std::int16_t x = 0, y = 0;
    };
    std::array<Point, MaxFrames> path{};  // the reference point after each frame
    int frames = 0;
    int firstContact = -1;  // the frame of the first wall contact, or -1
    Player afterHold;       // where the hold ends, facing as it then is
    Player atRest;          // where it comes to rest (or the last frame tried)
    bool safe() const { return firstContact < 0; }
};
Rollout rollOut(const Player& start, Intent intent, int hold, SpeedCap cap, const WallGrid& walls);

}  // namespace rvx::bot
