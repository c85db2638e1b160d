// The level's solid cells, one bit a cell: what the overview draws of the level, and all the
// pilot needs of it (only a helicopter's reference point meets walls).
#pragma once

#include <array>
#include <cstdint>

#include "game/game.h"

namespace rvx::bot {

constexpr int CellSize = 8;  // pixels a side
constexpr int CellCount = WorldColumns * WorldRows;
constexpr int WorldWidth = WorldColumns * CellSize;   // 640
constexpr int WorldHeight = WorldRows * CellSize;     // 400

// Cells are numbered row by row.
constexpr int cellIndex(int column, int row) { return row * WorldColumns + column; }
constexpr int columnOf(int cell) { return cell % WorldColumns; }
constexpr int rowOf(int cell) { return cell / WorldColumns; }
constexpr bool insideGrid(int column, int row) {
    return column >= 0 && column < WorldColumns && row >= 0 && row < WorldRows;
}

class WallGrid {
public:
    void setSolid(int column, int row) { bits_[index(column, row)] |= mask(column, row); }
    // Outside the grid there is no wall: the world's edges stop a helicopter without contact.
    bool solid(int column, int row) const {
        return insideGrid(column, row) && (bits_[index(column, row)] & mask(column, row)) != 0;
    }
    bool solidAtPixel(int x, int y) const { return solid(x / CellSize, y / CellSize); }
    bool operator==(const WallGrid&) const = default;

private:
    static std::size_t index(int column, int row) { return static_cast<std::size_t>(cellIndex(column, row)) / 64; }
    static std::uint64_t mask(int column, int row) { return std::uint64_t{1} << (cellIndex(column, row) % 64); }
    std::array<std::uint64_t, (CellCount + 63) / 64> bits_{};
};

}  // namespace rvx::bot
