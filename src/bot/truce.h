// The pilot's sportsmanship: a helicopter just back at its base after being shot down is left
// alone for its first two seconds. No shot is fired at it and the pilot keeps away from its base,
// as a person would turn away after a frag; a person needs a moment to see he is back. The truce
// ends early when the fresh helicopter fires at the pilot, so it buys nobody a free shot. This is
// the pilot's own rule, not the game's: people may still fire at a fresh helicopter.
#pragma once

#include "bot/seen.h"

namespace rvx::bot {

constexpr int TruceFrames = 140;  // two seconds

class Truce {
public:
    // Each pass, before the pass's plan: `now` for the frags counter on the screen; `late`, which
    // is `lateAge` passes old, and the pass before it for the shots the pilot has taken in by now.
    void observe(const Seen& now, const Seen& late, const Seen& beforeLate, int lateAge, int frame);
    // The other helicopter re-entered less than TruceFrames ago and has not fired at the pilot.
    bool otherIsFresh(int frame) const { return frame < freshUntil_; }
    void forget() { *this = Truce{}; }

private:
    int ownFrags_ = -1;  // as last seen; -1 before the first pass
    int freshUntil_ = -1;
    int since_ = -1;  // the frame the truce began
};

// A shot in `seen` flying at the helicopter on a row that could meet it, which `before` (the pass
// before) does not explain as one of its shots flown on: a shot just fired, or just come into view.
// The pilot's own shots fly away from him (a helicopter is slower than its shots), so such a shot
// is the other's.
bool newShotAtHim(const Seen& seen, const Seen& before);

}  // namespace rvx::bot
