// The game from start-up to its end: the start-up order and the endless top-level cycle.
#pragma once

#include "game/game.h"

namespace rvx {

[[noreturn]] void runGame(Game& game);

}  // namespace rvx
