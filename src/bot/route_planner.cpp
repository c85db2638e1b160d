/*
 * Keeps distance fields over the level's cells, toward boxes, toward a moving helicopter and away
 * from him, and builds them a slice at a time. An ask never waits: it returns a finished field, or
 * null when there is none yet, and starts a build where one is needed. work() then spends a budget
 * of cells on the builds, and finish() copies a completed one over the slot's ready field, so the
 * old field serves while its successor grows. The pointers handed out lead to those ready fields,
 * whose contents a later work() may replace. reset() comes first for each level, and work()
 * prepares the graph before any field.
 */
#include "bot/route_planner.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace rvx::bot {
namespace {

constexpr int DetourToll = 150;

// Corners are pixels, both ends included, and clamped, so a box past the world's edge takes the
// edge cells. Solid cells are skipped: a box wholly in walls gives no seeds.
std::vector<FieldSeed> seedsOfBox(const CellGraph& graph, const Box& box) {
    std::vector<FieldSeed> seeds;
    const int c0 = std::clamp(box.x0, 0, WorldWidth - 1) / CellSize, c1 = std::clamp(box.x1, 0, WorldWidth - 1) / CellSize;
    const int r0 = std::clamp(box.y0, 0, WorldHeight - 1) / CellSize, r1 = std::clamp(box.y1, 0, WorldHeight - 1) / CellSize;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const int cell = cellIndex(c, r);
            if (graph.open(cell)) seeds.push_back({static_cast<std::uint16_t>(cell), 0});
        }
    }
    return seeds;
}

std::vector<FieldSeed> seedOfCell(int column, int row) {
    return {FieldSeed{static_cast<std::uint16_t>(cellIndex(column, row)), 0}};
}

Box cellKey(int column, int row) { return Box{column, row, column, row}; }

// Boxes that cover the same cells have the same field.
Box cellsOf(const Box& box) {
    // The same clamping and division as in seedsOfBox, so equal keys mean equal seeds.
    return Box{std::clamp(box.x0, 0, WorldWidth - 1) / CellSize, std::clamp(box.y0, 0, WorldHeight - 1) / CellSize,
               std::clamp(box.x1, 0, WorldWidth - 1) / CellSize, std::clamp(box.y1, 0, WorldHeight - 1) / CellSize};
}

int cellOfPixel(int v, int limit) { return std::clamp(v, 0, limit - 1) / CellSize; }

// The larger of the two offsets: 3 columns and 1 row off counts as 3. The key is a single cell, so
// one corner is enough.
int cellsOff(const Box& key, int column, int row) { return std::max(std::abs(column - key.x0), std::abs(row - key.y0)); }

}  // namespace

void RoutePlanner::reset(const WallGrid& walls) {
    graph_.begin(walls);
    for (Slot* slot : {&boxes_[0], &boxes_[1], &boxes_[2], &boxes_[3], &mover_, &flee_, &detour_}) {
        slot->hasReady = false;
        slot->builder.start(graph_, {});
        // awayFrom starts a build only at stage 0, so a flee build cut short here must not leave
        // its stage behind.
        slot->stage = 0;
        slot->lastAsked = 0;
    }
}

void RoutePlanner::finish(Slot& slot) {
    slot.ready = slot.builder.field();
    slot.hasReady = true;
    slot.readyKey = slot.buildKey;
    slot.readyBox = slot.buildBox;
    // The frame the build began, not the one it ended: the field shows where he was then.
    slot.readyFrame = slot.buildFrame;
}

const DistanceField* RoutePlanner::towardBox(const Box& wanted) {
    ++asks_;
    const Box box = cellsOf(wanted);
    for (Slot& slot : boxes_) {
        if (slot.hasReady && slot.readyKey == box) {
            slot.lastAsked = asks_;
            return &slot.ready;
        }
    }
    Slot* chosen = nullptr;
    for (Slot& slot : boxes_) {
        if (slot.builder.busy() && slot.buildKey == box) chosen = &slot;
    }
    if (chosen == nullptr) {
        // The slot asked for longest ago.
        chosen = &boxes_[0];
        for (Slot& slot : boxes_) {
            if (slot.lastAsked < chosen->lastAsked) chosen = &slot;
        }
        // Only the build changes hands; the slot's finished field still answers for its old box
        // until finish() replaces it.
        chosen->buildKey = box;
        chosen->builder.start(graph_, seedsOfBox(graph_, wanted));
    }
    chosen->lastAsked = asks_;
    return nullptr;
}

const DistanceField* RoutePlanner::towardMover(int x, int y, int frame, int tolerance) {
    const int column = cellOfPixel(x, WorldWidth), row = cellOfPixel(y, WorldHeight);
    const bool open = graph_.open(cellIndex(column, row));
    if (mover_.hasReady) {
        const int off = cellsOff(mover_.readyKey, column, row);
        // With a tolerance of 2, a target 3 cells off is stale at once, one 1 cell off only after
        // MoverFreshFrames, and one in the same cell never. A build under way is left to end, or a
        // target in steady motion would restart it over and over.
        const bool stale = off > tolerance || (off > 0 && frame - mover_.readyFrame > MoverFreshFrames);
        if (open && stale && !mover_.builder.busy()) {
            mover_.buildKey = cellKey(column, row);
            mover_.buildFrame = frame;
            mover_.builder.start(graph_, seedOfCell(column, row));
        }
        return &mover_.ready;
    }
    if (!open) return nullptr;
    if (!mover_.builder.busy()) {
        mover_.buildKey = cellKey(column, row);
        mover_.buildFrame = frame;
        mover_.builder.start(graph_, seedOfCell(column, row));
    }
    return nullptr;
}

void RoutePlanner::startDetour(const Box& box, int x, int y, int frame) {
    // The cells a reference point touching him may lie on: 14 pixels either side, 6 up or down.
    detourTolls_.fill(0);
    const int c0 = cellOfPixel(x - 14, WorldWidth), c1 = cellOfPixel(x + 14, WorldWidth);
    const int r0 = cellOfPixel(y - 6, WorldHeight), r1 = cellOfPixel(y + 6, WorldHeight);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) detourTolls_[cellIndex(c, r)] = DetourToll;
    }
    detour_.buildKey = cellKey(cellOfPixel(x, WorldWidth), cellOfPixel(y, WorldHeight));
    detour_.buildBox = box;
    detour_.buildFrame = frame;
    // The box comes in cells, but seedsOfBox divides pixels: cell 5 becomes 5 * CellSize and
    // divides back to 5.
    const Box pixels{box.x0 * CellSize, box.y0 * CellSize, box.x1 * CellSize, box.y1 * CellSize};
    detour_.builder.start(graph_, seedsOfBox(graph_, pixels), &detourTolls_);
}

const DistanceField* RoutePlanner::towardBoxAvoiding(const Box& wanted, int x, int y, int frame) {
    const Box box = cellsOf(wanted);
    const int column = cellOfPixel(x, WorldWidth), row = cellOfPixel(y, WorldHeight);
    const bool serves = detour_.hasReady && detour_.readyBox == box;
    // Only the box is compared, not his cell, so his moving on does not restart the build.
    const bool building = detour_.builder.busy() && detour_.buildBox == box;
    if (serves) {
        const int off = cellsOff(detour_.readyKey, column, row);
        const bool stale = off > 3 || (off > 0 && frame - detour_.readyFrame > MoverFreshFrames);
        if (stale && !building) startDetour(box, x, y, frame);
        return &detour_.ready;
    }
    if (!building) startDetour(box, x, y, frame);
    // Meanwhile the plain way serves.
    return towardBox(wanted);
}

void RoutePlanner::startFlee(int column, int row, int frame) {
    flee_.buildKey = cellKey(column, row);
    flee_.buildFrame = frame;
    flee_.stage = 1;
    flee_.builder.start(graph_, seedOfCell(column, row));
}

const DistanceField* RoutePlanner::awayFrom(int x, int y, int frame) {
    const int column = cellOfPixel(x, WorldWidth), row = cellOfPixel(y, WorldHeight);
    const bool open = graph_.open(cellIndex(column, row));
    if (flee_.hasReady) {
        // Both conditions need a finished flee field, as a rebuild passes through two spreads and
        // stage stays above 0 until the second ends.
        const int age = frame - flee_.buildFrame;
        const bool moved = cellsOff(flee_.readyKey, column, row) > 4;
        if (open && flee_.stage == 0 && (age >= FleeKeepFrames || (moved && age >= FleeRemakeFrames))) startFlee(column, row, frame);
        return &flee_.ready;
    }
    if (!open) return nullptr;
    if (flee_.stage == 0) startFlee(column, row, frame);
    return nullptr;
}

// Takes the cells it settled off the caller's budget. True only when a ready field was replaced,
// so the end of the flee field's first spread gives false.
bool RoutePlanner::advanceSlot(Slot& slot, int& cells) {
    if (!slot.builder.busy() || cells <= 0) return false;
    const bool done = slot.builder.advance(cells);
    cells -= slot.builder.lastSettled();
    if (!done) return false;
    if (&slot != &flee_) {
        finish(slot);
        return true;
    }
    if (slot.stage == 1) {
        // His field turned over: the cells far from him are the low ones; spread again from
        // there, so a cell counts as safe only as far as the way to safety from it is free.
        const DistanceField& his = slot.builder.field();
        std::uint32_t farthest = 0;
        for (int cell = 0; cell < CellCount; ++cell) {
            if (his.at(cell) < Unreached) farthest = std::max(farthest, his.at(cell));
        }
        std::vector<FieldSeed> seeds;
        seeds.reserve(CellCount);
        // With a farthest distance of 1000, that cell is seeded 0, one at 500 gets 600 and his own
        // 1200. A step away from him lowers the seed by 1.2 times its cost, so going further pays;
        // at a factor of 1 it would only break even. No seed falls below 0, as the unsigned cast
        // needs.
        const double top = 1.2 * farthest;
        for (int cell = 0; cell < CellCount; ++cell) {
            if (his.at(cell) >= Unreached) continue;
            seeds.push_back({static_cast<std::uint16_t>(cell), static_cast<std::uint32_t>(top - 1.2 * his.at(cell))});
        }
        slot.stage = 2;
        // `his` refers into this same builder, so the seeds are all gathered before it starts
        // again.
        slot.builder.start(graph_, std::move(seeds));
        return false;
    }
    slot.stage = 0;
    finish(slot);
    return true;
}

void RoutePlanner::work(int cells) {
    if (!graph_.ready()) {
        graph_.advance(GraphRowsPerWork);
        return;
    }
    // The order is the priority: the slots share one budget, and once it is spent the later ones
    // wait for another pass.
    for (Slot* slot : {&mover_, &detour_, &flee_, &boxes_[0], &boxes_[1], &boxes_[2], &boxes_[3]}) advanceSlot(*slot, cells);
}

}  // namespace rvx::bot
