// The pilot's sportsmanship: a helicopter just back at its base after being shot down is left
// alone for its first two seconds. No shot is fired at it and the pilot keeps away from its base,
// as a person would turn away after a frag; a person needs a moment to see he is back. The truce
// ends early when the fresh helicopter fires at the pilot or hits him, so it buys nobody a free
// shot. It holds both ways: back from his own re-entry, the pilot holds his fire as long, unless
// fired at, hit or charged. This is the pilot's own rule, not the game's: people may still fire
// at a fresh helicopter.
#pragma once

#include "bot/seen.h"

namespace rvx::bot {

constexpr int TruceFrames = 140;  // two seconds

class Truce {
public:
    // Each pass, before the pass's plan: `now` for the frags counters and the energy bar on the
    // screen; `late`, which is `lateAge` passes old, and the pass before it (none while the
    // history is that short) for the shots the pilot has taken in by now.
    void observe(const Seen& now, const Seen& late, const Seen* beforeLate, int lateAge, int frame);
    // The other helicopter re-entered less than TruceFrames ago and has not fired at the pilot.
    bool otherIsFresh(int frame) const { return frame < otherUntil_; }
    // Either helicopter is fresh, and nobody has fired at the pilot since.
    bool holdsFire(int frame) const { return frame < otherUntil_ || frame < ownUntil_; }
    // Back from his own re-entry the pilot starts no fight, but he does not wait for the first
    // shot of one who comes at him: his own truce is over.
    void heComesAtHim() { ownUntil_ = -1; }
    void forget() { *this = Truce{}; }

private:
    int ownFrags_ = -1, otherFrags_ = -1, ownEnergy_ = -1;  // as last seen; -1 before the first pass
    int otherUntil_ = -1, ownUntil_ = -1;  // the truces' ends
    int since_ = -1;                       // the frame the latest began
};

// A shot in `seen` flying at the helicopter on a row that meets it, which `before` (the pass
// before) does not explain as one of its shots flown on: a shot just fired, or just come into view.
// The pilot's own shots fly away from him (a helicopter is slower than its shots), so such a shot
// is the other's. With `from`, only a shot the other could have fired since he left there
// `frames` ago counts.
bool newShotAtHim(const Seen& seen, const Seen& before, const SeenPlace* from = nullptr, int frames = 0);

}  // namespace rvx::bot
