// What the host decides for a match and the joiner plays on: the lobby's choice, and the whole
// start of a match, which both machines build their worlds from alike.
#pragma once

#include <cstdint>
#include <string>

#include "game/game.h"

namespace rvx::net {

// What the joiner's waiting screen shows of the host's menus.
struct LobbyChoice {
    int gameMode = 0;
    Settings settings;
    std::string levelName;
};

struct MatchSetup {
    std::uint32_t matchId = 0;
    int gameMode = 0;
    Settings settings;
    std::string levelName, levelFile;
    std::uint64_t randomState = 0;
    double startTime = 0;  // the time of day at frame 0
    int inputDelay = 0;
    int speed = 1;         // retraces a frame: the host's VBlank count, off counted as 1
    TileMap tiles{};
};

// The time of day a net frame reads: the match's start time plus its frames at 70.086 Hz, the
// same bits on both machines and in every re-simulation.
double netTimeOfDay(double startTime, int frame);

// Retraces a frame for these settings: the VBlank count (at most 7), or 1 without the wait.
int speedOf(const Settings& settings);

}  // namespace rvx::net
