// Shots: the players' shares of the shared ammo table, firing, and each frame's flight, hits and drawing.
#pragma once

#include "game/game.h"

namespace rvx {

constexpr int ShotSpeed = 7;   // pixels per frame
constexpr int ShotDamage = 7;  // energy
constexpr int ShotColour = 15;
constexpr int MaxAmmoLimit = 31;  // two shares of 32 slots fill the 64-slot table

// maxAmmo as the shares use it. A hand-edited settings file may hold any number; it is shown and
// saved as it stands, but the shares treat it as 0-31 so that no slot outside the table is used.
int usableMaxAmmo(const Settings& settings);

// The first and last slot of a player's share (0 or 1) in this frame. Player 1 fires into
// 0..maxAmmo, player 2 into maxAmmo + 1..lastAmmoSlot; player 2's share is empty when first > last.
struct AmmoShare {
    int first = 0, last = 0;
};
AmmoShare ammoShare(const MatchState& match, const Settings& settings, int player);

// lastAmmoSlot when play begins. A new match sets it to 2 x maxAmmo + 1. A resumed match keeps
// it, unless maxAmmo was raised in the options meanwhile: then it grows to 2 x maxAmmo + 1, since
// player 1 would otherwise fire into slots the update never visits, and player 2 not at all.
// It never shrinks on a resume.
void setLastAmmoSlot(Game& game, bool newMatch);

// Frame steps 2 and 3: while the player's fire key is held, one shot goes into the first free
// slot of his share, from beside the helicopter's reference point (one pixel left of it facing
// left, seven right of it facing right) and the way it faces. Nothing when the share is full.
void fireIfHeld(Game& game, int player);

// Frame step 16, slot by slot up to lastAmmoSlot: each shot in flight moves 7 pixels (unless
// stopAmmo is set); one past the world's edge is freed and not drawn; one on a solid tile is
// freed but still tested and drawn this frame; one that meets the other helicopter's box (15 x 7
// from px - 4, py - 4) is freed and takes 7 energy; then it is drawn into the right view and the
// left view that see it.
void updateShots(Game& game);

}  // namespace rvx
