// The text form of a level: a name line, then 50 rows of 80 cells, one character a cell.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "levels/level_file.h"

namespace rvx {

// The level selection screen is 40 characters wide; a longer name would not show at all.
constexpr int MaxShownNameLength = 40;

struct LevelText {
    std::string name;
    BloxGrid grid{};
};

struct LevelTextError {
    int line = 0;    // from 1
    int column = 0;  // from 1
    std::string message;
};

// '.' for an empty cell, '1'-'9' and 'A'-'J' for tiles 1-19; 0 for any other character.
char tileCharacter(int tile);
// -1 for a character that is no cell.
int tileFromCharacter(char c);

// Accepts LF or CR LF line ends and empty lines after the grid. A level must have an empty cell,
// since the game looks for one to place each helicopter.
std::optional<LevelText> parseLevelText(std::string_view text, LevelTextError& error);

// "FILE:LINE:COLUMN: message", as compilers write it.
std::string describeLevelTextError(std::string_view fileName, const LevelTextError& error);

// Tiles the text form cannot show (20-255), and name bytes other than printable ASCII, are
// written as '?'.
std::string printLevelText(std::string_view name, const BloxGrid& grid);

}  // namespace rvx
