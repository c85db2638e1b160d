// The start-up, in its fixed order: loading screen, settings, resources, levels, title screen.
#pragma once

#include "game/game.h"

namespace rvx {

void startUp(Game& game);

}  // namespace rvx
