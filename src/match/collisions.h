// Contact with the world and between objects: the wall test, the overlap tests, the re-entry
// of a helicopter out of energy, and the positions remembered from the previous frame.
#pragma once

#include "game/game.h"

namespace rvx {

constexpr int FullEnergy = 72;

// Truth values (-1, 0) of one frame, for the game mode's rules.
struct Touches {
    int touchHelicopters = 0;
    int touchGoal1 = 0, touchGoal2 = 0;
    int touchHome1 = 0, touchHome2 = 0;
};

// For player 1, then player 2, unless noCollision is set: a reference point on a solid tile
// puts the helicopter back where the previous frame left it, stops it, and costs 1 energy
// when collision damage is on.
void wallTests(Game& game);

// The five box tests of this frame's positions. Each box has its top-left corner at the object's
// reference point and the size of the object's picture.
Touches overlapTests(const Game& game);

// For player 1, then player 2: a helicopter whose energy is below 0 gives the other player a
// frag and starts again at its home base, at rest, with full energy; a carried flag is dropped
// where it is. Both can re-enter in one frame.
void reenterThoseOutOfEnergy(Game& game);

// The previous-frame fields of both players from the current ones.
void rememberPositions(MatchState& match);

}  // namespace rvx
