// The main menu: the hub between matches, with the game mode, the options, the level selection
// and the way out.
#pragma once

#include "game/game.h"

namespace rvx {

// Returns with menuResult 0 for "New Game" or 1 for "Return to game". "Quit", or Escape held at
// the end of a pass, goes to the credits and does not return.
void runMainMenu(Game& game);

}  // namespace rvx
