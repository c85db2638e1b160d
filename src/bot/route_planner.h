// The pilot's fields, kept between passes: toward fixed boxes (a goal, a flag, a base), toward the
// other helicopter, and away from him. A field that is not ready is built in slices over the
// next passes while the last one serves; only when none has been made yet is one built at once.
#pragma once

#include <array>

#include "bot/fields.h"

namespace rvx::bot {

// A rectangle of reference points, both ends included.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    bool operator==(const Box&) const = default;
};

class RoutePlanner {
public:
    // A new level: its cells and steps; every field is forgotten.
    void reset(const WallGrid& walls);
    // A match starts afresh on the same level.
    void forget();
    const CellGraph& graph() const { return graph_; }

    // Toward the open cells a box covers.
    const DistanceField* towardBox(const Box& box);
    // Toward a box, the way round the cells where a helicopter at (x, y) would touch: the flag's
    // carrier gives the flag away by touching him. A field made round a cell at most a cell off,
    // and recent enough, serves meanwhile.
    const DistanceField* towardBoxAvoiding(const Box& box, int x, int y, int frame);
    // Toward the cell of a moving point. A field made toward a cell at most `tolerance` cells off,
    // and recent enough, serves; otherwise a new one is begun and the old one serves meanwhile.
    const DistanceField* towardMover(int x, int y, int frame, int tolerance);
    // Low where he cannot reach soon: his field turned over and spread again, so that a dead end
    // near him counts as near him. Remade every FleeRemakeFrames.
    const DistanceField* awayFrom(int x, int y, int frame);

    // Spends up to `cells` settled cells on fields under construction.
    void work(int cells);

private:
    struct Slot {
        DistanceField ready;
        bool hasReady = false;
        FieldBuilder builder;
        Box readyKey, buildKey;  // for a mover, x0 y0 is its cell
        int readyFrame = 0, buildFrame = 0;
        int lastAsked = 0;
        int stage = 0;  // of the flee field: 1 his field, 2 spread again
    };
    static constexpr int BoxSlots = 4;
    static constexpr int FleeRemakeFrames = 35;

    void finish(Slot& slot);
    void startFlee(Slot& slot, int column, int row, int frame);

    CellGraph graph_;
    std::array<Slot, BoxSlots> boxes_{};
    Slot mover_, flee_, detour_;
    Box detourBox_, detourBuildBox_;
    FieldBuilder::Tolls detourTolls_{};
    int asks_ = 0;
};

}  // namespace rvx::bot
