// The rollback session of one machine: both players' inputs, the prediction of the other's, the
// re-simulation when a prediction was wrong, the prediction barrier, and the checksums of
// confirmed frames. It knows no transport and no Game: a Simulation plays its frames.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "net/net_input.h"

namespace rvx::net {

// Frames are played on predictions of the other player's input at most this far ahead of his
// last known input; beyond it the session stalls.
constexpr int PredictionLimit = 8;
// Every frame f with (f + 1) % ChecksumInterval == 0 is summed once it is confirmed.
constexpr int ChecksumInterval = 16;
// Saved states, by frame modulo this: a rollback never reaches further back than the barrier.
constexpr int StateSlots = 16;
constexpr int MostInputDelay = 8;

class Simulation {
public:
    virtual ~Simulation() = default;
    // The state before a frame, into its slot, and back.
    virtual void saveState(int slot) = 0;
    virtual void loadState(int slot) = 0;
    // The checksum of a saved state; frame names it for a later report.
    virtual std::uint64_t checksumSaved(int slot, int frame) = 0;
    // Plays one frame on both players' inputs; replaying is true while a rollback re-simulates.
    virtual void advanceFrame(int frame, Input player1, Input player2, bool replaying) = 0;
};

struct SessionConfig {
    int localPlayer = 0;  // 0 plays player 1 (the host), 1 player 2
    int inputDelay = 0;   // frames between a key and the frame it steers, 0 to MostInputDelay
    int firstFrame = 0;   // where this run of the match starts (after a pause, the next frame)
};

struct Desync {
    int frame = 0;
    std::uint64_t local = 0, remote = 0;
};

struct TickResult {
    bool advanced = false;  // a new frame was played
    int replayed = 0;       // frames re-simulated before it
};

// What the other machine sent, checked against what can be true: false means the peer sent
// something no honest peer sends, and nothing was taken from it.
class RollbackSession {
public:
    RollbackSession(const SessionConfig& config, Simulation& simulation);

    bool receiveInputs(int firstFrame, std::span<const Input> inputs);
    // The other machine has every input of ours before nextFrame.
    bool receiveAck(int nextFrame);
    void receiveChecksum(int frame, std::uint64_t checksum);

    // Re-simulates from the first frame a prediction got wrong, then plays the next frame with
    // the local input for frame() + inputDelay, unless the barrier holds it (or the run stopped).
    TickResult tick(Input local);

    int frame() const { return frame_; }            // the next frame to play
    int localEnd() const;                           // local inputs are known before this
    int remoteEnd() const { return remoteEnd_; }    // and the other's before this
    int settled() const { return settled_; }        // frames before this are confirmed and final
    int firstFrame() const { return config_.firstFrame; }
    int inputDelay() const { return config_.inputDelay; }
    int localPlayer() const { return config_.localPlayer; }

    // The inputs to send: every local input the other machine has not acknowledged (at most
    // `most` of them) from unackedFrom().
    int unackedFrom() const { return acked_; }
    std::span<const Input> unacked(int most) const;
    // Both players' confirmed input for a settled frame.
    Input inputOf(int player, int frame) const;

    // The latest checksum of a settled frame, to send; -1 before the first.
    int lastChecksumFrame() const { return lastChecksumFrame_; }
    std::uint64_t lastChecksum() const { return lastChecksum_; }
    const std::map<int, std::uint64_t>& checksums() const { return localChecksums_; }

    // The first confirmed frame in which either player held Escape: the run ends after it.
    std::optional<int> stopFrame() const { return stopFrame_; }
    // Loads the state after the stop frame, however far past it this machine had played.
    void rewindToStop();
    std::optional<Desync> desync() const { return desync_; }

private:
    Input remoteFor(int frame) const;
    void play(int frame, bool replaying);
    void settle();
    void compare(int frame);

    SessionConfig config_;
    Simulation& sim_;
    std::vector<Input> local_, remote_, usedRemote_;  // by frame - firstFrame
    int frame_ = 0;
    int remoteEnd_ = 0;
    int acked_ = 0;
    int settled_ = 0;
    int rollbackFrom_ = -1;  // -1: no prediction proved wrong
    std::optional<int> stopFrame_;
    std::optional<Desync> desync_;
    std::map<int, std::uint64_t> localChecksums_, remoteChecksums_;
    int lastChecksumFrame_ = -1;
    std::uint64_t lastChecksum_ = 0;
};

}  // namespace rvx::net
