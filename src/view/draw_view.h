// One view's window: its frame outline and the world picture its camera sees, out of the quarters.
#pragma once

#include "game/game.h"

namespace rvx {

// The outline one pixel outside the window at (ox, oy), then the window's 96x72 world pixels,
// copied from the quarter layers 2-5 in up to four pieces through the view buffer.
void drawView(Game& game, const Camera& camera, int ox, int oy, int frameColour);

}  // namespace rvx
