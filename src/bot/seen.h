// What one player's half of the screen shows him in one pass: his own view, the overview, the
// energy bars and the texts. The pilot knows the world only through this.
#pragma once

#include <array>

#include "bot/wall_grid.h"
#include "game/game.h"

namespace rvx::bot {

// A place on the screen: exact inside the own view, otherwise the overview's marker, which is
// the world at a quarter of its size; such a place is the middle of the marker's 4x4 pixels.
struct SeenPlace {
    int x = 0, y = 0;
    bool exact = false;
};

constexpr int OverviewScale = 4;

// A shot in the own view. Shots are all alike on the screen; which way one flies shows from one
// pass to the next.
struct SeenShot {
    int x = 0, y = 0;
    int direction = 0;  // 0 left, 1 right
};

struct Seen {
    int player = 0;       // 0 player 1 (left view), 1 player 2
    Player own;           // his own helicopter: he flies it, so he knows it exactly
    SeenPlace other;      // the other helicopter
    int otherFacing = -1;  // -1 when he is not in the view
    SeenPlace otherHome, goal;  // the own base is own.homeX, own.homeY
    int otherEnergy = 0, otherFrags = 0, otherScore = 0;
    int gameMode = 0;
    bool ownIsChaser = false;     // Chase: the red frame round the own view
    bool flagCarried = false;     // Capture the flag: the flag is drawn on its carrier
    bool ownCarriesFlag = false;
    Camera camera;                // the own view's window on the world
    int shotCount = 0;
    std::array<SeenShot, AmmoSlots> shots{};
    // The level's walls, when asked for: they change only with a new match, so a pilot reads
    // them once.
    bool hasLevel = false;
    WallGrid walls;
};

}  // namespace rvx::bot
