// Reading a level file's name and grid the way the game does.
#include "levels/level_contents.h"

#include <algorithm>

namespace rvx {

LevelContents readLevelContents(std::span<const std::uint8_t> file) {
    LevelContents contents;
    scanLevelChunks(file, [&](const LevelChunk& chunk) {
        contents.chunks.push_back(chunk);
        if (chunkTagIs(chunk, "NAME")) {
            // A name never runs longer than a 16-bit string can hold, whatever the length says.
            const std::int64_t length = std::min<std::int64_t>(chunk.length, MaxLevelNameBytes);
            for (std::int64_t j = 0; j < length; ++j) {
                contents.name.push_back(static_cast<char>(levelByteAt(file, chunk.dataOffset + j)));
            }
        } else if (chunkTagIs(chunk, "BLOX")) {
            for (int k = 0; k < BloxBytes; ++k) {
                contents.grid[static_cast<std::size_t>(k)] = levelByteAt(file, chunk.dataOffset + k);
            }
        }
    });
    return contents;
}

}  // namespace rvx
