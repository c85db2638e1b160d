// The hidden debug keys: both Shift keys switch debug mode on; then F10 with 1, 2 or H.
#pragma once

#include "game/game.h"

namespace rvx {

// Frame step 4. Both Shift keys held: debug mode on for the rest of the run, and this frame is
// composed on a field of colour 12 with "DEBUG KEYS ACTIVE" at the bottom left. In debug mode,
// with F10 held: 1 flips stopAmmo, 2 flips noCollision, H shows the help screen until Enter has
// been pressed and released. The keys are levels: a switch flips in every frame they are held.
void readDebugKeys(Game& game);

}  // namespace rvx
