// When a shot can hit: the match's shot geometry as the pilot fires by it.
#pragma once

#include "bot/wall_grid.h"

namespace rvx::bot {

// A shot flies level on the row its shooter had when he fired, and meets the target's box when
// the shooter's row less the target's lies in this band: so a helicopter 3 or 4 rows above the
// other hits him and cannot be hit back.
constexpr int BandTop = -4, BandBottom = 2;
// A shot is first tested 7 pixels on from where it leaves, so a target less than 4 pixels ahead is
// already behind it; the pilot keeps a pixel more.
constexpr int DeadZone = 5;

struct FireSight {
    int shooterX = 0, shooterY = 0;
    int facing = 0;               // after this pass's keys: the shot flies this way
    double targetX = 0, targetY = 0;  // where the target will be as the shot reaches him
    double bandShrink = 0;        // pixels taken off each end of the band, for a target seen roughly
};

// Facing him, at least the dead zone away, his row inside the band, and only open cells between.
bool inLineOfFire(const FireSight& sight, const WallGrid& walls);

// Every cell of row y's cell row between x1 and x2 (either order) is open.
bool rowClear(const WallGrid& walls, int y, int x1, int x2);

}  // namespace rvx::bot
