#include "bot/route_planner.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace rvx::bot {
namespace {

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

int cellOfPixel(int v, int limit) { return std::clamp(v, 0, limit - 1) / CellSize; }

}  // namespace

void RoutePlanner::reset(const WallGrid& walls) {
    graph_.build(walls);
    forget();
}

void RoutePlanner::forget() {
    for (Slot& slot : boxes_) {
        slot.hasReady = false;
        slot.builder.start(graph_, {});
    }
    for (Slot* slot : {&mover_, &flee_, &detour_}) {
        slot->hasReady = false;
        slot->builder.start(graph_, {});
        slot->stage = 0;
    }
}

void RoutePlanner::finish(Slot& slot) {
    slot.ready = slot.builder.field();
    slot.hasReady = true;
    slot.readyKey = slot.buildKey;
    slot.readyFrame = slot.buildFrame;
}

const DistanceField* RoutePlanner::towardBox(const Box& box) {
    ++asks_;
    for (Slot& slot : boxes_) {
        if (slot.hasReady && slot.readyKey == box) {
            slot.lastAsked = asks_;
            return &slot.ready;
        }
    }
    // Not made yet: in the slot asked for longest ago, at once, since no field for this box
    // exists to serve meanwhile.
    Slot* oldest = &boxes_[0];
    for (Slot& slot : boxes_) {
        if (!slot.hasReady) {
            oldest = &slot;
            break;
        }
        if (slot.lastAsked < oldest->lastAsked) oldest = &slot;
    }
    oldest->buildKey = box;
    oldest->builder.start(graph_, seedsOfBox(graph_, box));
    oldest->builder.advance(CellCount);
    finish(*oldest);
    oldest->lastAsked = asks_;
    return &oldest->ready;
}

const DistanceField* RoutePlanner::towardMover(int x, int y, int frame, int tolerance) {
    const int column = cellOfPixel(x, WorldWidth), row = cellOfPixel(y, WorldHeight);
    if (!graph_.open(cellIndex(column, row))) return mover_.hasReady ? &mover_.ready : nullptr;
    const Box key = cellKey(column, row);
    if (!mover_.hasReady) {
        mover_.buildKey = key;
        mover_.buildFrame = frame;
        mover_.builder.start(graph_, seedOfCell(column, row));
        mover_.builder.advance(CellCount);
        finish(mover_);
        return &mover_.ready;
    }
    const int off = std::max(std::abs(column - mover_.readyKey.x0), std::abs(row - mover_.readyKey.y0));
    const bool fresh = frame - mover_.readyFrame <= 35;
    const bool building = mover_.builder.busy();
    if ((off > tolerance || !fresh) && !building) {
        mover_.buildKey = key;
        mover_.buildFrame = frame;
        mover_.builder.start(graph_, seedOfCell(column, row));
    }
    return &mover_.ready;
}

const DistanceField* RoutePlanner::towardBoxAvoiding(const Box& box, int x, int y, int frame) {
    const int column = cellOfPixel(x, WorldWidth), row = cellOfPixel(y, WorldHeight);
    const bool near = detour_.hasReady && detourBox_ == box && std::abs(column - detour_.readyKey.x0) <= 1 &&
                      std::abs(row - detour_.readyKey.y0) <= 1 && frame - detour_.readyFrame <= 35;
    if (near || (detour_.builder.busy() && detourBuildBox_ == box)) return detour_.hasReady && detourBox_ == box ? &detour_.ready : towardBox(box);
    // The cells a reference point touching him may lie on: 14 pixels either side, 6 up or down.
    detourTolls_.fill(0);
    const int c0 = cellOfPixel(x - 14, WorldWidth), c1 = cellOfPixel(x + 14, WorldWidth);
    const int r0 = cellOfPixel(y - 6, WorldHeight), r1 = cellOfPixel(y + 6, WorldHeight);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) detourTolls_[cellIndex(c, r)] = 150;
    }
    detour_.buildKey = cellKey(column, row);
    detour_.buildFrame = frame;
    detourBuildBox_ = box;
    detour_.builder.start(graph_, seedsOfBox(graph_, box), &detourTolls_);
    if (!detour_.hasReady || !(detourBox_ == box)) {
        detour_.builder.advance(CellCount);
        finish(detour_);
        detourBox_ = box;
    }
    return &detour_.ready;
}

void RoutePlanner::startFlee(Slot& slot, int column, int row, int frame) {
    slot.buildKey = cellKey(column, row);
    slot.buildFrame = frame;
    slot.stage = 1;
    slot.builder.start(graph_, seedOfCell(column, row));
}

const DistanceField* RoutePlanner::awayFrom(int x, int y, int frame) {
    const int column = cellOfPixel(x, WorldWidth), row = cellOfPixel(y, WorldHeight);
    const bool open = graph_.open(cellIndex(column, row));
    if (!flee_.hasReady) {
        if (!open) return nullptr;
        if (flee_.stage == 0) startFlee(flee_, column, row, frame);
        while (flee_.stage != 0) work(CellCount);
        return flee_.hasReady ? &flee_.ready : nullptr;
    }
    if (open && flee_.stage == 0 && frame - flee_.buildFrame >= FleeRemakeFrames) startFlee(flee_, column, row, frame);
    return &flee_.ready;
}

void RoutePlanner::work(int cells) {
    if (mover_.builder.busy()) {
        if (mover_.builder.advance(cells)) finish(mover_);
        return;
    }
    if (detour_.builder.busy()) {
        if (detour_.builder.advance(cells)) {
            finish(detour_);
            detourBox_ = detourBuildBox_;
        }
        return;
    }
    if (flee_.stage == 0) return;
    if (!flee_.builder.advance(cells)) return;
    if (flee_.stage == 1) {
        // His field turned over: the cells far from him are the low ones; spread again from
        // there, so a cell counts as safe only as far as the way to safety from it is free.
        const DistanceField& his = flee_.builder.field();
        std::uint32_t farthest = 0;
        for (int cell = 0; cell < CellCount; ++cell) {
            if (his.at(cell) < Unreached) farthest = std::max(farthest, his.at(cell));
        }
        std::vector<FieldSeed> seeds;
        seeds.reserve(CellCount);
        const double top = 1.2 * farthest;
        for (int cell = 0; cell < CellCount; ++cell) {
            if (his.at(cell) >= Unreached) continue;
            seeds.push_back({static_cast<std::uint16_t>(cell), static_cast<std::uint32_t>(top - 1.2 * his.at(cell))});
        }
        flee_.stage = 2;
        flee_.builder.start(graph_, std::move(seeds));
        return;
    }
    flee_.stage = 0;
    finish(flee_);
}

}  // namespace rvx::bot
