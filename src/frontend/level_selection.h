// The level selection: which level of the directory the next "New Game" builds.
#pragma once

#include "game/game.h"

namespace rvx {

// Runs from the main menu until Enter is pressed and released again; changes selectedLevel and
// the Up and Down latches, nothing else.
void runLevelSelection(Game& game);

}  // namespace rvx
