// Headless matches in-process on the bundled data: the real start-up's resources and levels, the
// real world build and match reset, the real play frame; the controllers' keys set in the key
// table before each frame. The platform does nothing but tell the time of day the seed gives.
#pragma once

#include <string>
#include <vector>

#include "arena/controllers.h"
#include "game/game.h"

namespace rvx::arena {

// A frag shot within this many frames (2 s) of the victim's last re-entry: a kill at his base
// before he could get away. The match's start is not a re-entry.
constexpr int FreshReentryFrames = 140;

struct SideFigures {
    int points = 0;  // frags in Deathmatch, the score otherwise
    int frags = 0;
    int wallFrags = 0;   // of the frags, those where the other's own wall contact took him below zero
    // Frags this side's shots made on a fresh re-entry of the other. A baseline that flies into
    // the walls at its base hands out frags nobody shot; those are not counted here.
    int freshFrags = 0;
    int shots = 0;
    int hits = 0;
    int wallContacts = 0;
    int firstTouches = 0;    // Race: heats this side touched first
    std::vector<float> costs;  // microseconds per frame: perceive and decide, for pilots only
};

// Chase: a time one side held the chaser's role, from the frame it got the role (or the start).
struct ChaserSpell {
    int side = 0;
    int frames = 0;
    bool tagged = false;  // ended by a tag rather than by the match's end
};

struct MatchFigures {
    SideFigures side[2];
    int frames = 0;
    int heats = 0;  // Race: heats touched at all
    std::vector<ChaserSpell> spells;  // Chase, in the order of play
};

struct TrialFigures {
    std::vector<double> ratios;  // frames to the goal over the shortest-path estimate
    int timeouts = 0;
    int wallContacts = 0;
};

class Arena {
public:
    // Loads the data set's resources from the current folder, which must be the data folder.
    Arena();
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    int levelCount() const;
    std::string levelName(int level) const;

    // A match of `frames` frames; the platform reports timeOfDay whenever the game asks.
    MatchFigures play(int level, int mode, Controller& one, Controller& two, double timeOfDay, int frames, bool timeCosts);
    // One controller flies player 1 to goal after goal in Race; the other helicopter stays put.
    // A goal not reached in timeoutFrames counts as a timeout and is moved on.
    TrialFigures timeTrial(int level, Controller& pilot, double timeOfDay, int goals, int timeoutFrames);

private:
    struct Parts;
    Parts* parts_;
};

}  // namespace rvx::arena
