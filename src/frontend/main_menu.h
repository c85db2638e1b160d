// The main menu: the hub between matches.
#pragma once

#include "game/game.h"

namespace rvx {

// Returns with menuResult 0 for "New Game" or 1 for "Return to game"; quitting does not return.
void runMainMenu(Game& game);

}  // namespace rvx
