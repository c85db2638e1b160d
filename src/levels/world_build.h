// Building the selected level into the world layers and the overview, and the match's fresh start.
#pragma once

#include "game/game.h"

namespace rvx {

struct WorldPoint {
    int x = 0;
    int y = 0;
};

// A random world pixel whose cell is empty. The TileMap must have an empty cell.
WorldPoint randomFreePlace(Game& game);

// Builds level selectedLevel and resets the match. A level without an empty cell is refused: then
// nothing changes and false is returned.
bool buildWorld(Game& game);

// The same on a tile grid given whole, as a net match's joiner gets it from the host: no level
// file is read. A grid without an empty cell is refused as buildWorld refuses it.
bool buildWorldFrom(Game& game, const TileMap& grid);

// The tile grid buildWorld would play on: the current TileMap with the level's grid over it.
TileMap gridOfSelectedLevel(const Game& game);
bool hasEmptyCell(const TileMap& grid);

}  // namespace rvx
