// The rules of the four game modes, applied once a frame after the overlap tests.
#pragma once

#include "game/game.h"
#include "match/collisions.h"

namespace rvx {

enum GameModeNumber { deathmatch = 0, chase = 1, race = 2, captureTheFlag = 3 };

constexpr int ChaserFrameColour = 12;
constexpr int TouchCooldownFrames = 10;

// Frame step 12, by the current game mode:
// - Deathmatch: nothing.
// - Chase: the chaser's view gets the colour-12 frame; a contact of the helicopters once the shared
//   cooldown has run out scores for the chaser, makes the other player the chaser and starts a
//   cooldown of 10 frames.
// - Race: the first to touch the goal object in a heat is noted; when both have touched it he scores,
//   and the goal object moves to a new free place.
// - Capture the flag: a free flag is picked up (player 2 wins a tie); a contact of the helicopters
//   passes it over once the cooldown has run out; it follows its carrier, who scores by touching his
//   own base, after which it moves to a new free place.
// The flag's drop when its carrier is shot down belongs to the re-entry.
void applyGameModeRules(Game& game, const Touches& touches);

}  // namespace rvx
