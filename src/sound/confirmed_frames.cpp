#include "sound/confirmed_frames.h"

namespace rvx::sound {

void ConfirmedFrames::start(int firstFrame, const Game& game) {
    frames_.clear();
    frames_[firstFrame - 1] = Frame{snapshotOf(game, Scene::play), {}};
    settled_ = firstFrame;
}

void ConfirmedFrames::played(int frame, const Game& game) {
    // A frame already given out is final: playing it again changes nothing that was heard.
    if (settled_ && frame < *settled_) return;
    Frame& now = frames_[frame];
    now.after = snapshotOf(game, Scene::play);
    const auto before = frames_.find(frame - 1);
    now.events = before == frames_.end() ? std::vector<Happening>{} : eventsBetween(before->second.after, now.after);
}

std::vector<Happening> ConfirmedFrames::settle(int settled) {
    std::vector<Happening> out;
    auto it = settled_ ? frames_.lower_bound(*settled_) : frames_.begin();
    for (; it != frames_.end() && it->first < settled; ++it) {
        out.insert(out.end(), it->second.events.begin(), it->second.events.end());
    }
    if (!settled_ || settled > *settled_) settled_ = settled;
    // The last given-out frame stays: the next frame's events are found against it.
    frames_.erase(frames_.begin(), frames_.lower_bound(*settled_ - 1));
    return out;
}

}  // namespace rvx::sound
