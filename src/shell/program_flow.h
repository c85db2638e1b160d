// The game from start-up to its end: the start-up order and the endless top-level cycle.
#pragma once

#include "game/game.h"

namespace rvx {

[[noreturn]] void runGame(Game& game);

// A level without one empty cell has no place to start a helicopter on: say so until Enter.
void refuseLevel(Game& game);

}  // namespace rvx
