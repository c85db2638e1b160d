// The level directory "zarlevel.dat", every level's display name, and a level's tile grid.
#pragma once

#include "game/game.h"

namespace rvx {

constexpr const char* LevelDirectoryFileName = "zarlevel.dat";

// Reads the directory and each listed level file's name. A marker that differs only warns, on the
// screen; a missing or short directory, or one that lists no level, stops the program.
void readLevelDirectory(Game& game);

// True when the level's file holds a tile grid; it is put into grid over what it held.
bool readLevelGrid(const std::string& fileName, TileMap& grid);

// The tile grid of directory entry `entry` into the TileMap. A file without a grid, or one that
// cannot be opened, leaves the TileMap as it was.
void loadLevelTiles(Game& game, int entry);

}  // namespace rvx
