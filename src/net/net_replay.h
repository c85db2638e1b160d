// A net log played again on this machine, frame by frame, through the same net frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/game.h"
#include "net/net_log.h"
#include "net/net_platform.h"

namespace rvx::net {

struct ReplayResult {
    int lastFrame = -1;          // the last confirmed frame of the log
    std::uint64_t checksum = 0;  // of the state after it
    std::optional<int> differsAt;  // the first logged checksum the replay did not reach
    bool built = true;             // false when the tile map had no empty cell
};

ReplayResult replayMatch(Game& game, NetPlatform& platform, const LoggedMatch& match);

// "net replay: frame N checksum H", H as 16 hex digits.
std::string replayLine(const ReplayResult& result);

}  // namespace rvx::net
