// What the game takes from a level file: its display name and tile grid, read through the chunk scan.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "levels/level_file.h"

namespace rvx {

constexpr std::int64_t MaxLevelNameBytes = 32767;

struct LevelContents {
    std::string name;              // every "NAME" chunk's text (each up to 32,767 bytes), joined
    BloxGrid grid{};               // all 0, then each "BLOX" chunk's 4,000 bytes over it in turn
    std::vector<LevelChunk> chunks;  // every chunk the scan visited, in order
};

// Each "BLOX" chunk gives 4,000 bytes from its data offset whatever its length says, with 0 for
// bytes past the end of the file, as the game reads them.
LevelContents readLevelContents(std::span<const std::uint8_t> file);

}  // namespace rvx
