// The play loop: one frame a pass, until Escape is held at the end of a frame.
#pragma once

#include "game/game.h"

namespace rvx {

void runPlayLoop(Game& game);

}  // namespace rvx
