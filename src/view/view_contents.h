// What each view shows: the window, then the bases, the helicopters and the goal object in it.
#pragma once

#include "game/game.h"

namespace rvx {

struct ViewOrigin {
    int ox = 0, oy = 0;
};
// The layer-1 position of each player's window: player 1 on the left, player 2 on the right.
constexpr ViewOrigin viewOrigins[2] = {{8, 8}, {216, 8}};

// The two rotor pictures alternate from frame to frame.
void flipRotor(ViewState& view);

// The view of player own (0 or 1) with its camera of this frame: the window, the other's base,
// the own base, the other's helicopter, the own helicopter, the goal object, in that order, each
// later picture over the earlier ones. A picture is drawn only when its reference point is in the
// window (the own helicopter always is) and is clipped to the layer only, not to the window.
void drawPlayerView(Game& game, int own);

}  // namespace rvx
