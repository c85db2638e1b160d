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

// The tile grid buildWorld would play on: the current TileMap with the level's grid over it.
TileMap gridOfSelectedLevel(const Game& game);
bool hasEmptyCell(const TileMap& grid);

}  // namespace rvx
