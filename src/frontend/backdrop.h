// The menu backdrop: eleven small helicopters flying right to left behind every menu screen.
#pragma once

#include "game/game.h"

namespace rvx {

// At every menu entry: every record beyond the left edge with a new speed, so a fresh flight
// enters from the right in the passes that follow.
void resetBackdrop(Game& game);

// Once per menu pass: moves records 0 to 10, launches again those that left on the left, and
// draws them into layer 1 over what the pass drew, flipping rotorToggle once per helicopter.
void runBackdropStep(Game& game);

}  // namespace rvx
