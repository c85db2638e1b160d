/*
 * Tests a shot before it is fired, on the cheapest grounds first: facing and distance, then
 * height, then the walls along the row.
 */
#include "bot/fire_rules.h"

#include <algorithm>
#include <cmath>

namespace rvx::bot {

bool rowClear(const WallGrid& walls, int y, int x1, int x2) {
    const int row = y / CellSize;
    // Clamped because a target led past the world's edge would ask for columns outside it.
    const int from = std::max(0, std::min(x1, x2)) / CellSize, to = std::min(WorldWidth - 1, std::max(x1, x2)) / CellSize;
    for (int column = from; column <= to; ++column) {
        if (walls.solid(column, row)) return false;
    }
    return true;
}

bool inLineOfFire(const FireSight& s, const WallGrid& walls) {
    const double gap = s.targetX - s.shooterX;
    if (s.facing == 1 ? gap < DeadZone : gap > -DeadZone) return false;
    const double dy = s.shooterY - s.targetY;
    // A bandShrink of 1.5 narrows the band to -2.5 to 0.5.
    if (dy < BandTop + s.bandShrink || dy > BandBottom - s.bandShrink) return false;
    // The shot leaves one pixel left of the reference point facing left, seven right facing right.
    const int leaves = s.facing == 1 ? s.shooterX + 7 : s.shooterX - 1;
    return rowClear(walls, s.shooterY, leaves, static_cast<int>(std::lround(s.targetX)));
}

}  // namespace rvx::bot
