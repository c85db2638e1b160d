// The options screen: the five settings on the number keys, and S to save them.
#pragma once

#include "game/game.h"

namespace rvx {

// Runs from the main menu until Enter is pressed and released again. A change takes effect at
// once everywhere; it reaches the settings file only when S is pressed.
void runOptionsScreen(Game& game);

}  // namespace rvx
