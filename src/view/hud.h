// The play screen's head-up display: overview markers, frags and score texts, energy bars.
#pragma once

#include "game/game.h"

namespace rvx {

// One pixel each on the level overview: player 1's base, player 2's base, player 1's helicopter,
// player 2's helicopter, the goal object, in that order, a later one over an earlier one.
void drawOverviewMarkers(Game& game);

// "Frags:" and "Score:" of both players, centred, in the players' colours.
void drawScoreTexts(Game& game);

// A bar beside each view, energy + 1 rows high, growing up from row 80.
void drawEnergyBars(Game& game);

}  // namespace rvx
