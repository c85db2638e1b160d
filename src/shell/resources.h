// The pictures, sprites and tables loaded once at start-up, in two parts around the level directory.
#pragma once

#include <string>

#include "game/game.h"

namespace rvx {

// One byte a pixel, rows top to bottom; lastColumn and lastRow are the highest indexes. Bytes the
// file does not have (missing or short) give colour 0.
void loadRawImage(Kit& kit, int layer, const std::string& fileName, int x, int y, int lastColumn, int lastRow);

// The flag and home base sprites, the menu picture in layer 7 and the menu colours.
void loadResourcesPartOne(Game& game);
// The tiles, the tables, the helicopters and the shot.
void loadResourcesPartTwo(Game& game);

}  // namespace rvx
