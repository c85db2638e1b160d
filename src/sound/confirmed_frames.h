// The sound of a net match: each frame's events as the frame was last played, kept until the
// rollback session confirms the frame, then given out once. A frame played on a guess of the
// other player's keys and played again after a correction is heard as it was played again, and a
// frame a correction never reached is heard once all the same.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "game/game.h"
#include "sound/sound_event.h"
#include "sound/sound_observer.h"

namespace rvx::sound {

class ConfirmedFrames {
public:
    // A run of the match starts at firstFrame from the game as it is: the state before that frame,
    // against which its events are found. Without it, the first frame played has no events.
    void start(int firstFrame, const Game& game);
    // A frame has just been played, anew or again: what it is now replaces what it was.
    void played(int frame, const Game& game);
    // The events of every frame from the last settle up to settled - 1, in frame order, each
    // frame once; those frames are forgotten, but for the last, whose state the next is found
    // against.
    std::vector<Happening> settle(int settled);

private:
    struct Frame {
        Snapshot after;
        std::vector<Happening> events;
    };
    std::map<int, Frame> frames_;
    std::optional<int> settled_;  // frames before this have been given out
};

}  // namespace rvx::sound
