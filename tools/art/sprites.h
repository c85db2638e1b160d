// The two sprite sheets: the flag and the home bases, and the helicopter with its two rotor frames.
#pragma once

#include <cstdint>
#include <vector>

namespace rvx::art {

constexpr int FlagSheetWidth = 48, FlagSheetHeight = 16;
constexpr int HeliSheetWidth = 15, HeliSheetHeight = 14;

// 48x16 bytes, rows top first: the flag (8x16) at the left, columns 8-15 empty, then the home
// bases of player 1 (red) and player 2 (green), 16x16 each.
std::vector<std::uint8_t> makeFlagSheet();

// 15x14 bytes: the helicopter facing left, rotor frame 0 in rows 0-6 and frame 1 in rows 7-13,
// its body in colour 2 (player 2's green; the game paints colour 4 over it for player 1).
std::vector<std::uint8_t> makeHelicopterSheet();

}  // namespace rvx::art
