// The game of a net run from start-up on, on the host and on the joiner.
#pragma once

#include <memory>
#include <string>

#include "game/game.h"
#include "net/net_log.h"
#include "net/net_match.h"
#include "net/net_platform.h"
#include "net/peer.h"
#include "shell/sound_run.h"

namespace rvx {

struct NetContext {
    net::NetPlatform& platform;
    net::NetPeer& peer;
    net::NetLogWriter* log = nullptr;  // --net-log
    std::string desyncReportPath;      // where a desync's checksums and snapshot go
    bool headless = false;
    int spoilChecksumsFrom = -1;       // a test's way to make this machine's checksums differ
    std::shared_ptr<SoundRun> sound{};  // null: no sound log and nothing heard
};

// Plays one run of a match on either machine; the run is kept in `slot`, where the match's owner
// finds it to resume or to stop it. Its sound is that of the frames as they are confirmed.
net::MatchOutcome playNetRun(Game& game, NetContext& net, std::unique_ptr<net::NetRun>& slot, const net::RunTerms& terms);

// Through a match server, the net log says which way the match's datagrams go.
void logLinkPath(net::NetLogWriter& log, const net::NetPeer& peer);

// The host's cycle: the local one, with "New Game" and "Return to game" played with the joiner
// while one is connected, and its menus telling the joiner what it chooses.
[[noreturn]] void runHostGame(Game& game, NetContext& net);

// The joiner's: start-up and the title, then the waiting screen in place of the main menu, and
// the host's matches. Ends when the player leaves or the host is gone.
[[noreturn]] void runJoinerGame(Game& game, NetContext& net);

}  // namespace rvx
