// Level files: the chunk scan the game reads them with, and the encoder the tools write them with.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "game/game.h"

namespace rvx {

// A level file begins with a header nobody reads; the chunks follow it.
constexpr std::int64_t LevelHeaderBytes = 32;
constexpr std::int64_t LevelChunkHeaderBytes = 8;
constexpr int BloxBytes = WorldColumns * WorldRows;

// The tile grid as a "BLOX" chunk holds it: column by column, byte x * 50 + y for cell (x, y).
using BloxGrid = std::array<std::uint8_t, BloxBytes>;
constexpr int bloxIndex(int x, int y) { return x * WorldRows + y; }

struct LevelChunk {
    std::array<char, 4> tag;
    std::int32_t length;      // as stored: signed, little-endian
    std::int64_t dataOffset;  // the byte after the chunk header
};

bool chunkTagIs(const LevelChunk& chunk, std::string_view tag);

// The chunk scan exactly as the game reads level files: pos = 32; read tag (4 bytes) and length
// (signed 32-bit little-endian); hand the chunk to the callback; pos += length; stop after "FEND",
// or when the file's length is not greater than pos + 1, or (our guard) when length is negative.
// Bytes past the end of the file read as 0. At least one chunk header is always read.
void scanLevelChunks(std::span<const std::uint8_t> file,
                     const std::function<void(const LevelChunk&)>& onChunk);

// 0 past either end of the file.
std::uint8_t levelByteAt(std::span<const std::uint8_t> file, std::int64_t offset);

// Header, "NAME", "BLOX" (4,000 bytes) and "FEND".
std::vector<std::uint8_t> encodeLevelFile(std::string_view name, const BloxGrid& blox);

}  // namespace rvx
