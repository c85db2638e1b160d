#include "bot/late_picture.h"

#include <algorithm>
#include <cmath>

namespace rvx::bot {
namespace {

constexpr double TopSpeed = 6.0;  // pixels a frame on each axis
constexpr int ShotStep = 7;
constexpr int GuessAheadFrames = 7;

}  // namespace

void SeenHistory::push(const Seen& seen) {
    newest_ = (newest_ + 1) % Capacity;
    ring_[newest_] = seen;
    count_ = std::min(count_ + 1, Capacity);
}

const Seen& SeenHistory::ago(int passes) const {
    const int back = std::clamp(passes, 0, count_ - 1);
    return ring_[(newest_ - back + Capacity) % Capacity];
}

RivalEstimate SeenHistory::rivalAt(int age) const {
    const Seen& at = ago(age);
    RivalEstimate r;
    r.x = at.other.x;
    r.y = at.other.y;
    r.exact = at.other.exact;
    r.facing = at.otherFacing;
    // His speed from two sightings: close together when both were in the view, further apart from
    // the overview, whose markers move in steps of four pixels.
    const int span = std::min(at.other.exact ? 3 : 8, count_ - 1 - age);
    if (span <= 0) return r;
    const Seen& before = ago(age + span);
    const double dx = at.other.x - before.other.x, dy = at.other.y - before.other.y;
    // A jump further than he can fly is a re-entry at his base.
    const double reach = TopSpeed * span + 6;
    if (std::abs(dx) > reach || std::abs(dy) > reach) return r;
    r.vx = std::clamp(dx / span, -TopSpeed, TopSpeed);
    r.vy = std::clamp(dy / span, -TopSpeed, TopSpeed);
    return r;
}

LatePicture SeenHistory::picture(int reaction, const WallGrid& walls) const {
    LatePicture p;
    p.age = std::min(reaction, count_ - 1);
    p.late = &ago(p.age);

    // On at the speed he had, as far as open cells go; no further than a short guess ahead, since
    // a helicopter seen long ago has mostly turned since.
    p.rival = rivalAt(p.age);
    for (int f = 0; f < std::min(p.age, GuessAheadFrames); ++f) {
        const double nx = std::clamp(p.rival.x + p.rival.vx, 0.0, WorldWidth - 1.0);
        const double ny = std::clamp(p.rival.y + p.rival.vy, 0.0, WorldHeight - 1.0);
        if (walls.solidAtPixel(static_cast<int>(nx), static_cast<int>(ny))) break;
        p.rival.x = nx;
        p.rival.y = ny;
    }

    // Shots fly on until a wall or the world's edge.
    for (int i = 0; i < p.late->shotCount; ++i) {
        const SeenShot& s = p.late->shots[i];
        ShotAhead a{static_cast<double>(s.x), s.y, s.direction};
        bool gone = false;
        for (int f = 0; f < p.age && !gone; ++f) {
            a.x += s.direction == 0 ? -ShotStep : ShotStep;
            gone = a.x < 0 || a.x >= WorldWidth || walls.solidAtPixel(static_cast<int>(a.x), a.y);
        }
        if (!gone) p.shots[p.shotCount++] = a;
    }
    return p;
}

}  // namespace rvx::bot
