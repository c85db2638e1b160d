// A net match's frames on the Game: the unchanged play frame, fed the two players' inputs and the
// net clock, with its states kept for rollbacks.
#pragma once

#include <array>
#include <functional>
#include <map>

#include "game/game.h"
#include "net/match_setup.h"
#include "net/net_platform.h"
#include "net/session.h"
#include "net/snapshot.h"

namespace rvx::net {

// Both machines, and a replay of a net log: the match as the host set it up, at its frame 0.
// Fields an earlier match on this machine left behind (facing, the view frames' colour, the debug
// switches, the rotor picture) start afresh. False when the tile map has no empty cell.
bool startNetMatch(Game& game, NetPlatform& platform, const MatchSetup& setup);
// A paused match goes on with the mode and settings the host has now.
void resumeNetMatch(Game& game, int gameMode, const Settings& settings);

class GameSimulation : public Simulation {
public:
    // otherPlayer: whose helicopter's jumps count as corrections (the one this machine predicts).
    GameSimulation(Game& game, NetPlatform& platform, double startTime, int otherPlayer);

    void saveState(int slot) override;
    void loadState(int slot) override;
    std::uint64_t checksumSaved(int slot, int frame) override;
    void advanceFrame(int frame, Input player1, Input player2, bool replaying) override;

    // The snapshot a checksum of a recent frame was taken of, for a desync report.
    const Snapshot* summedSnapshot(int frame) const;
    // How far, in pixels, the other helicopter moved in the last frame a re-simulation played
    // again, against where the first play had put it.
    int lastCorrection() const { return lastCorrection_; }
    // For tests of the desync report: the checksums of frames from here on come out wrong.
    void spoilChecksumsFrom(int frame) { spoiledFrom_ = frame; }
    // Called after every frame played, anew, on a guess or again in a rollback alike, with the
    // game as the frame left it.
    void setFrameWatcher(std::function<void(int frame, const Game&)> watcher) { frameWatcher_ = std::move(watcher); }

private:
    Game& game_;
    NetPlatform& platform_;
    double startTime_;
    int otherPlayer_;
    std::array<Snapshot, StateSlots> slots_{};
    std::array<std::array<int, 2>, StateSlots> placeAfter_{};  // the other helicopter after each frame
    std::map<int, Snapshot> summed_;
    int lastCorrection_ = 0;
    int spoiledFrom_ = -1;
    std::function<void(int frame, const Game&)> frameWatcher_;
};

}  // namespace rvx::net
