// The tile picture: the 20 wall tiles of 8x8 pixels side by side, tile 0 (never drawn) at the left.
#pragma once

#include <string_view>

#include "kit/image_codec.h"

namespace rvx::art {

constexpr int TileCount = 20;
constexpr int TileSize = 8;

// What each tile is made of, for documentation; index = tile number.
std::string_view tileMaterial(int tile);

// 160x8 pixels of game colours, with colours 1 and 2 for the tile picture's own two colours;
// its palette is the game palette with entries 1 and 2 (and 32 and 33) set to those two.
IndexedImage makeTilePicture();

}  // namespace rvx::art
