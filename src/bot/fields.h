// Distance fields over the level's 80x50 cells: Dial's bucket queue, 8 neighbours without cutting
// corners, and a toll for passing near walls, so that routes keep room to brake. A field is built
// in slices, a number of cells at a time, so that no pass pays for a whole one.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "bot/wall_grid.h"

namespace rvx::bot {

constexpr std::uint32_t Unreached = 0x3fffffff;
constexpr int StraightStep = 8;   // a field counts about one a pixel
constexpr int DiagonalStep = 11;
constexpr int TollNextToWall = 10;
constexpr int TollTwoFromWall = 3;

// The level's cells and the steps between them, made once a level.
class CellGraph {
public:
    struct Step {
        std::uint16_t to = 0;
        std::uint8_t cost = 0;
    };
    void build(const WallGrid& walls);
    // The same in slices: begin, then advance by some rows at a time until ready.
    void begin(const WallGrid& walls);
    bool advance(int rows);
    bool ready() const { return built_ >= 2 * WorldRows; }
    const WallGrid& walls() const { return walls_; }
    int stepCount(int cell) const { return counts_[cell]; }
    const Step* steps(int cell) const { return &steps_[static_cast<std::size_t>(cell) * 8]; }
    bool open(int cell) const { return !walls_.solid(columnOf(cell), rowOf(cell)); }

private:
    WallGrid walls_;
    std::array<Step, CellCount * 8> steps_{};
    std::array<std::uint8_t, CellCount> counts_{};
    std::array<std::uint8_t, CellCount> tolls_{};
    int built_ = 0;  // rows done: tolls, then steps
};

class DistanceField {
public:
    std::uint32_t at(int cell) const { return values_[cell]; }
    std::uint32_t atCell(int column, int row) const {
        return insideGrid(column, row) ? values_[cellIndex(column, row)] : Unreached;
    }
    // For a point on an open cell: the least of its cell's value and, for each cell around it, that
    // cell's value plus the straight way to it. Unreached on a solid or unreached cell.
    double atPixel(double x, double y) const;
    std::array<std::uint32_t, CellCount>& values() { return values_; }

private:
    std::array<std::uint32_t, CellCount> values_{};
};

// A start of a field: a cell and its value there.
struct FieldSeed {
    std::uint16_t cell = 0;
    std::uint32_t value = 0;
};

// Dial's algorithm over a CellGraph from seeds, resumable. The buckets hold the cells whose
// value lies within one step's cost of the front; seeds join as the front reaches their value.
class FieldBuilder {
public:
    using Tolls = std::array<std::uint8_t, CellCount>;
    // Seeds need not be sorted; closed cells among them are left out. Tolls, when given, are
    // added for entering each cell; they must outlive the build.
    void start(const CellGraph& graph, std::vector<FieldSeed> seeds, const Tolls* tolls = nullptr);
    // Settles up to `cells` more cells; true once the field is complete.
    bool advance(int cells);
    // How many cells the last advance settled.
    int lastSettled() const { return lastSettled_; }
    bool busy() const { return busy_; }
    const DistanceField& field() const { return field_; }
    DistanceField& field() { return field_; }

private:
    static constexpr int Buckets = 256;  // more than the dearest step, tolls included
    const CellGraph* graph_ = nullptr;
    const Tolls* tolls_ = nullptr;
    DistanceField field_;
    std::array<std::vector<std::uint16_t>, Buckets> buckets_;
    std::vector<FieldSeed> seeds_;
    std::size_t nextSeed_ = 0;
    std::uint32_t front_ = 0;
    int pending_ = 0;  // cells in the buckets, stale ones included
    int lastSettled_ = 0;
    bool busy_ = false;
};

// A whole field at once.
void buildField(const CellGraph& graph, std::vector<FieldSeed> seeds, DistanceField& out);

}  // namespace rvx::bot
