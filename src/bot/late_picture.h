// The world as the pilot reacts to it: what his screen showed some frames ago, carried forward to
// now the way a player would guess it (the other helicopter on at the speed he last had, shots on
// at their speed). His own helicopter is always as it is now.
#pragma once

#include <array>

#include "bot/seen.h"

namespace rvx::bot {

struct RivalEstimate {
    double x = 0, y = 0;    // now, as guessed
    double vx = 0, vy = 0;  // pixels a frame
    bool exact = false;     // he was in the view when last seen
    int facing = -1;
};

struct ShotAhead {
    double x = 0;
    int y = 0;
    int direction = 0;
};

struct LatePicture {
    const Seen* late = nullptr;  // the pass the pilot reacts to
    int age = 0;                 // how many passes old it is
    RivalEstimate rival;
    int shotCount = 0;
    std::array<ShotAhead, AmmoSlots> shots{};
};

class SeenHistory {
public:
    static constexpr int Capacity = 40;
    void clear() { count_ = 0; }
    void push(const Seen& seen);
    int size() const { return count_; }
    // 0 is the newest; asking further back than is kept gives the oldest.
    const Seen& ago(int passes) const;
    LatePicture picture(int reaction, const WallGrid& walls) const;

private:
    RivalEstimate rivalAt(int age) const;
    std::array<Seen, Capacity> ring_{};
    int newest_ = -1;
    int count_ = 0;
};

}  // namespace rvx::bot
