// Who flies a side in the arena: a computer pilot at one of its levels, or a baseline to measure
// it against. Every one of them sees the game only through perceive().
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bot/computer_players.h"
#include "bot/pilot.h"
#include "bot/seen.h"

namespace rvx::arena {

class Controller {
public:
    virtual ~Controller() = default;
    virtual bot::PilotKeys decide(const bot::Seen& seen) = 0;
    // Whether the next Seen should hold the level's walls (perceive reads them only then).
    virtual bool wantsLevel() const { return false; }
};

// "hard", "normal", "easy": the pilots; "idle" presses nothing; "random" holds a random set of
// the five keys for 5-30 frames; "greedy" flies straight at what the mode asks for at up to 3
// pixels a frame on each axis and fires when its row is in the band and it faces him; "greedy14"
// does the same on a world seen 14 frames late.
std::unique_ptr<Controller> makeController(const std::string& name, std::uint64_t seed);
bool isPilot(const std::string& name);

}  // namespace rvx::arena
