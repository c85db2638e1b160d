// What every menu screen shares: the end of a pass, and the wait for Enter to be let go.
#pragma once

#include "game/game.h"

namespace rvx {

// The backdrop helicopters over the pass's picture in layer 1, the retrace wait when the
// settings ask for it, then layer 1 onto the screen.
void finishMenuFrame(Game& game);

// The animated menu picture without any text until Enter is released, at least one frame; its
// passes belong to the screen that runs it. One press of Enter thus never acts on two screens.
void waitEnterRelease(Game& game, Scene scene);

}  // namespace rvx
