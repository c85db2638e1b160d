// One frame of the play loop, in the order of its twenty-five steps.
#pragma once

#include "game/game.h"

namespace rvx {

// Plays one frame and shows it. True when Escape was held at its end: menuCursor then points at
// "Return to game" and the loop hands over to the menu.
bool playFrame(Game& game);

}  // namespace rvx
