// The flight model: the direction keys, the speed limit, the move, the world limits, whole pixels.
#pragma once

#include "game/game.h"

namespace rvx {

struct FlightKeys {
    int left = 0, right = 0, up = 0, down = 0;  // set-1 scancodes
};
constexpr FlightKeys player1Keys{scancode::a, scancode::d, scancode::w, scancode::s};
constexpr FlightKeys player2Keys{scancode::left, scancode::right, scancode::up, scancode::down};

constexpr int Thrust = 4;         // tenths of a pixel per frame, per frame a key is held
constexpr int SpeedLimit = 60;    // tenths of a pixel per frame, each axis
constexpr int MaxX10 = 6390;
constexpr int MaxY10 = 3990;

// Each held direction key changes the velocity by 4, in the order left, right, up, down; the
// horizontal keys also turn the helicopter, so with both held it ends facing right.
void steer(const Kit& kit, Player& player, const FlightKeys& keys);

// Each axis of the velocity held to -60..60, then the position moved by it.
void limitSpeedAndMove(Player& player);

// A position past an edge of the world is put on the edge, and only that axis stops.
void holdInsideWorld(Player& player);

// px, py from x10, y10.
void takeWholePixels(Player& player);

}  // namespace rvx
