// A run with --host or --join, in the window, headless or in the page: the game behind the net
// platform, which looks at the link at every pass, and the host's or the joiner's cycle.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "game/game.h"
#include "net/peer.h"
#include "platform/platform.h"
#include "shell/command_line.h"
#include "shell/sound_run.h"

namespace rvx {

// What a page shows of its net game beside the canvas: the peer, looked at every pass (its run
// holds the confirmed frames' checksums).
struct OnlineWatchers {
    std::function<void(const net::NetPeer&)> peerWatcher;
};

// Ends by ProgramEnd, as a local run does.
[[noreturn]] void playOnline(const CommandLine& line, const std::filesystem::path& startDir, const std::filesystem::path& dataDir,
                             Game** game, Platform& platform, std::shared_ptr<SoundRun> sound, const OnlineWatchers& watchers = {});

}  // namespace rvx
