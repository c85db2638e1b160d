// The one reader of the game's state for a computer player.
#pragma once

#include "bot/seen.h"
#include "game/game.h"

namespace rvx::bot {

// What player `player` (0 or 1) sees at the start of a pass, after the last frame: his own view
// through this frame's camera, the overview, the energy bars, the frags and scores, the chaser's
// frame and the flag on its carrier. Nothing else of the game reaches the pilot: not the other
// helicopter's exact place or speed outside the view, not shots outside it, not the race's
// heat state nor the touch cooldown, not the random numbers, not the other player's keys.
// The level's walls are read only with `level`.
Seen perceive(const Game& game, int player, bool level = true);

}  // namespace rvx::bot
