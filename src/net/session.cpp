/*
 * Keeps two simulations in step by playing ahead on guessed input and replaying when a guess was
 * wrong. receiveInputs() stores the other player's inputs and marks the earliest frame played on a
 * wrong guess; the next tick() replays from there, plays one new frame if it is not too far ahead,
 * and settles the frames whose inputs are both known. Settling compares checksums and finds the
 * stop frame. After a stop or desync tick() does nothing, and rewindToStop() restores the state
 * just after the stop.
 */
#include "net/session.h"

#include <algorithm>

namespace rvx::net {
namespace {

// The slot of frame f holds the state before f is played, until frame f + StateSlots writes over
// it.
int slotOf(int frame) { return frame % StateSlots; }

// Checksums kept for comparison: far more than a round trip's worth.
constexpr int KeptChecksumFrames = 64 * ChecksumInterval;
constexpr std::size_t MostPendingRemoteChecksums = 64;

}  // namespace

RollbackSession::RollbackSession(const SessionConfig& config, Simulation& simulation)
    : config_(config), sim_(simulation) {
    config_.inputDelay = std::clamp(config_.inputDelay, 0, MostInputDelay);
    frame_ = remoteEnd_ = acked_ = settled_ = config_.firstFrame;
    // The first frames of a run have no key behind them on either machine.
    local_.assign(static_cast<std::size_t>(config_.inputDelay), Input{0});
}

// With firstFrame 100 and a delay of 3, empty inputs cover 100 to 102 and this starts at 103.
int RollbackSession::localEnd() const { return config_.firstFrame + static_cast<int>(local_.size()); }

bool RollbackSession::receiveInputs(int firstFrame, std::span<const Input> inputs) {
    const long end = static_cast<long>(firstFrame) + static_cast<long>(inputs.size());
    // No gap before them, and no further ahead than the other machine can have played: it
    // stalls, as this one does, PredictionLimit frames past the last input it has of ours.
    if (firstFrame < config_.firstFrame || firstFrame > remoteEnd_) return false;
    if (end > static_cast<long>(localEnd()) + PredictionLimit + config_.inputDelay + 2) return false;
    for (Input input : inputs) {
        if (!validInput(input)) return false;
    }
    const auto at = [&](int frame) { return static_cast<std::size_t>(frame - config_.firstFrame); };
    // What arrives again must be what arrived before.
    for (int f = firstFrame; f < std::min(static_cast<int>(end), remoteEnd_); ++f) {
        if (remote_[at(f)] != inputs[static_cast<std::size_t>(f - firstFrame)]) return false;
    }
    // With remoteEnd_ at 50, a message for 47 to 52 has 47 to 49 compared above and 50 to 52 added
    // here.
    for (int f = remoteEnd_; f < static_cast<int>(end); ++f) {
        const Input input = inputs[static_cast<std::size_t>(f - firstFrame)];
        remote_.push_back(input);
        const bool played = f < frame_;
        // The simulation gets the flight bits alone, so a wrong guess about another bit needs no
        // replay.
        if (played && !stopFrame_ && (usedRemote_[at(f)] & FlightBits) != (input & FlightBits)) {
            if (rollbackFrom_ < 0 || f < rollbackFrom_) rollbackFrom_ = f;
        }
    }
    remoteEnd_ = std::max(remoteEnd_, static_cast<int>(end));
    return true;
}

bool RollbackSession::receiveAck(int nextFrame) {
    if (nextFrame > localEnd()) return false;
    acked_ = std::max(acked_, nextFrame);  // an older message may arrive after a newer one
    return true;
}

// If our sum exists the two are compared now; if the frame is not settled yet, theirs waits for
// settle().
void RollbackSession::receiveChecksum(int frame, std::uint64_t checksum) {
    if (desync_ || frame < config_.firstFrame) return;
    if (localChecksums_.count(frame)) {
        remoteChecksums_[frame] = checksum;
        compare(frame);
        return;
    }
    if (frame < settled_) return;  // summed here before this run's checksums were kept
    remoteChecksums_[frame] = checksum;
    if (remoteChecksums_.size() > MostPendingRemoteChecksums) remoteChecksums_.erase(remoteChecksums_.begin());
}

Input RollbackSession::remoteFor(int frame) const {
    if (frame < remoteEnd_) return remote_[static_cast<std::size_t>(frame - config_.firstFrame)];
    // The prediction: the other player still holds what he held last.
    return remote_.empty() ? Input{0} : remote_.back();
}

void RollbackSession::play(int frame, bool replaying) {
    const auto at = static_cast<std::size_t>(frame - config_.firstFrame);
    const Input mine = local_[at];
    const Input theirs = remoteFor(frame);
    if (usedRemote_.size() == at) {
        usedRemote_.push_back(theirs);
    } else {
        usedRemote_[at] = theirs;
    }
    // Both machines must pass player one first, whichever player is local, or their simulations
    // would part.
    const Input one = config_.localPlayer == 0 ? mine : theirs;
    const Input two = config_.localPlayer == 0 ? theirs : mine;
    sim_.advanceFrame(frame, one & FlightBits, two & FlightBits, replaying);
}

TickResult RollbackSession::tick(Input local) {
    TickResult result;
    if (stopFrame_ || desync_) return result;
    if (rollbackFrom_ >= 0) {
        // With rollbackFrom_ 20 and frame_ 24, this loads slot 20 and plays 20 to 23 again, saving
        // 21 to 23 anew because they grew from the wrong guess.
        sim_.loadState(slotOf(rollbackFrom_));
        for (int g = rollbackFrom_; g < frame_; ++g) {
            if (g > rollbackFrom_) sim_.saveState(slotOf(g));
            play(g, true);
        }
        result.replayed = frame_ - rollbackFrom_;
        rollbackFrom_ = -1;
    }
    // At the limit the key is not taken either, which keeps localEnd() inputDelay ahead of frame_.
    if (frame_ < remoteEnd_ + PredictionLimit) {
        local_.push_back(static_cast<Input>(local & InputBits));
        sim_.saveState(slotOf(frame_));
        play(frame_, false);
        ++frame_;
        result.advanced = true;
    }
    settle();
    return result;
}

void RollbackSession::settle() {
    const int end = std::min({localEnd(), remoteEnd_, frame_});
    while (settled_ < end && !stopFrame_) {
        const int f = settled_;
        const auto at = static_cast<std::size_t>(f - config_.firstFrame);
        if ((f + 1) % ChecksumInterval == 0) {
            // The state after frame f is the one saved before f + 1, or the live one.
            const int slot = slotOf(f + 1);
            // No later frame has saved this slot yet, so the live state goes in first.
            if (f + 1 == frame_) sim_.saveState(slot);
            const std::uint64_t sum = sim_.checksumSaved(slot, f);
            localChecksums_[f] = sum;
            lastChecksumFrame_ = f;
            lastChecksum_ = sum;
            compare(f);
        }
        ++settled_;
        // Looks at confirmed inputs, never guesses, so both machines stop after the same frame.
        if ((local_[at] | remote_[at]) & inputBit::stop) stopFrame_ = f;
    }
    while (!localChecksums_.empty() && localChecksums_.begin()->first < settled_ - KeptChecksumFrames) {
        localChecksums_.erase(localChecksums_.begin());
    }
    while (!remoteChecksums_.empty() && remoteChecksums_.begin()->first < settled_ - KeptChecksumFrames) {
        remoteChecksums_.erase(remoteChecksums_.begin());
    }
}

void RollbackSession::compare(int frame) {
    auto mine = localChecksums_.find(frame);
    auto theirs = remoteChecksums_.find(frame);
    if (desync_ || mine == localChecksums_.end() || theirs == remoteChecksums_.end()) return;
    if (mine->second != theirs->second) desync_ = Desync{frame, mine->second, theirs->second};
}

void RollbackSession::rewindToStop() {
    if (!stopFrame_) return;
    const int after = *stopFrame_ + 1;
    // With a stop at 30 and frame_ at 33, slot 31 holds the state after 30.
    if (frame_ > after) sim_.loadState(slotOf(after));
    frame_ = after;
    rollbackFrom_ = -1;
}

// The span points into local_, which tick() can reallocate, so use it before the next tick.
std::span<const Input> RollbackSession::unacked(int most) const {
    const int count = std::clamp(localEnd() - acked_, 0, most);
    return {local_.data() + (acked_ - config_.firstFrame), static_cast<std::size_t>(count)};
}

// For the other player the frame must be below remoteEnd_; no guess is made here.
Input RollbackSession::inputOf(int player, int frame) const {
    const auto at = static_cast<std::size_t>(frame - config_.firstFrame);
    return player == config_.localPlayer ? local_[at] : remote_[at];
}

}  // namespace rvx::net
