// Sound as an observer: at the start of each pass it compares the game with what it was at the
// start of the last one and says what happened in between, once an event. It only reads the
// game, so a run with sound is the same run as one without.
#pragma once

#include <array>
#include <vector>

#include "game/game.h"
#include "platform/platform.h"
#include "sound/sound_event.h"

namespace rvx::sound {

// What the observer keeps of the last pass.
struct Snapshot {
    Scene scene = Scene::title;
    std::array<Player, 2> players{};
    std::array<AmmoSlot, AmmoSlots> ammo{};
    int chaser = 0;
    int raceReached1 = 0, raceReached2 = 0;
    int flagCarried = 0, flagHolder = 0;
    int menuCursor = 0, gameMode = 0, selectedLevel = 0;
    Settings settings;
    bool saveLatch = false;
};

class SoundObserver {
public:
    // What happened since the last call, in a fixed order: shots, hits, scrapes, downs, scores,
    // tags, flags, goals, then the menus'. The first call only looks.
    std::vector<Happening> observe(const Game& game, Scene scene);
    // A rotor's speed for the mixer while the helicopters fly (idling above 0, 1 at full speed);
    // 0 elsewhere.
    double rotorSpeed(int player) const;

private:
    Snapshot last_;
    bool seen_ = false;
};

Snapshot snapshotOf(const Game& game, Scene scene);
// The events between two snapshots of consecutive passes.
std::vector<Happening> eventsBetween(const Snapshot& before, const Snapshot& after);

}  // namespace rvx::sound
