// The screens of online play: the waiting screens of host and joiner (scene netwait), the
// notices that wait for Enter (scene notice), and the line over a stalled match.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "net/peer.h"
#include "net/protocol.h"

namespace rvx::net {

// Lines of at most 40 characters, broken at spaces.
std::vector<std::string> wrapLines(const std::string& text);

// The message on an empty screen until Enter is pressed and let go (scene notice).
void showNotice(Kit& kit, const std::string& message);

// Waiting-screen passes (scene netwait) showing `lines` until done() is true (true), or Escape
// is pressed and let go, or (unless the host waits for a joiner) the connection ends (false).
bool waitOnScreen(Game& game, NetPeer& peer, const std::function<std::vector<std::string>()>& lines,
                  const std::function<bool()>& done, bool untilConnectionEnds = true);

// The host's "New Game" with nobody connected: waits for a joiner. False on Escape.
bool waitForJoiner(Game& game, NetPeer& peer);

// The joiner's waiting screen: "Connecting to ...", then the host's choices, until the host
// starts or resumes a match (its message), the connection ends, or the player presses Escape.
struct JoinerWait {
    enum class End { message, ended, escape } end = End::ended;
    std::optional<Message> message;
};
JoinerWait runJoinerWait(Game& game, NetPeer& peer, bool paused);

// Over the play screen in layer 0: one line, centred on a dark band over the overview.
void drawPlayNotice(Kit& kit, const std::string& text);

}  // namespace rvx::net
