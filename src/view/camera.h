// The cameras of the two views: which part of the world each window shows.
#pragma once

#include "game/game.h"

namespace rvx {

constexpr int ViewWidth = 96;
constexpr int ViewHeight = 72;
constexpr int MaxCamX = 640 - ViewWidth;   // 544
constexpr int MaxCamY = 400 - ViewHeight;  // 328

// The window centred on the reference point (column 48, row 36), held inside the world.
Camera cameraFor(int px, int py);

// Both players' cameras from this frame's whole-pixel positions, player 1's first.
void updateCameras(Game& game);

// -1 when the camera's window shows world pixel (wx, wy), both edges included; 0 otherwise.
int inView(int wx, int wy, const Camera& camera);

}  // namespace rvx
