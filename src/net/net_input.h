// A player's input in a net match: five bits of flight and fire, and the stop of Escape.
#pragma once

#include <array>
#include <cstdint>

#include "platform/keys.h"

namespace rvx::net {

using Input = std::uint8_t;

namespace inputBit {
constexpr Input left = 1, right = 2, up = 4, down = 8, fire = 16;
// Escape: not played by the frame; the first confirmed frame that holds it ends the match's run.
constexpr Input stop = 32;
}  // namespace inputBit

constexpr Input FlightBits = 31;
constexpr Input InputBits = 63;

inline bool validInput(Input input) { return (input & ~InputBits) == 0; }

// This machine's helicopter from this machine's keys: W A S D or the arrows fly it, Tab or Enter
// fires (the first pad presses those keys too), Escape stops the match. Nothing else counts.
Input localInput(const KeyTable& keys);

// The key table a net frame plays on: player 1's input on A D W S and Tab, player 2's on the
// arrows and Enter, and nothing else held, so no debug key and no Escape ever reach the frame.
void frameKeys(Input player1, Input player2, std::array<bool, KeyCount>& held);

}  // namespace rvx::net
