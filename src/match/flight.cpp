/*
 * Moves a helicopter in tenths of a pixel: keys change the velocity, the limited velocity changes
 * the position, the world's edges bound it, and whole pixels are taken last.
 */
#include "match/flight.h"

#include <algorithm>

namespace rvx {

void steer(const Kit& kit, Player& player, const FlightKeys& keys) {
    if (kit.keyDown(keys.left)) {
        player.vx -= Thrust;
        player.facing = 0;
    }
    if (kit.keyDown(keys.right)) {
        player.vx += Thrust;
        player.facing = 1;
    }
    if (kit.keyDown(keys.up)) player.vy -= Thrust;
    if (kit.keyDown(keys.down)) player.vy += Thrust;
}

void limitSpeedAndMove(Player& player) {
    // With 58 and a thrust of 4, the 62 is cut to 60, or 6 pixels a frame.
    player.vx = std::clamp(player.vx, -SpeedLimit, SpeedLimit);
    player.vy = std::clamp(player.vy, -SpeedLimit, SpeedLimit);
    player.x10 += player.vx;
    player.y10 += player.vy;
}

void holdInsideWorld(Player& player) {
    if (player.x10 < 0) {
        player.x10 = 0;
        player.vx = 0;
    }
    if (player.y10 < 0) {
        player.y10 = 0;
        player.vy = 0;
    }
    if (player.x10 > MaxX10) {
        player.x10 = MaxX10;
        player.vx = 0;
    }
    if (player.y10 > MaxY10) {
        player.y10 = MaxY10;
        player.vy = 0;
    }
}

void takeWholePixels(Player& player) {
    // Must follow holdInsideWorld: 6390 then gives at most 639, which the wall test uses as a
    // table index.
    player.px = player.x10 / 10;
    player.py = player.y10 / 10;
}

}  // namespace rvx
