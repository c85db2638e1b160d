// What the pilot is after in each game mode, as an objective for the controller and someone to
// shoot at: Deathmatch hunts and fights, Chase chases or flees, Race makes for the goal, Capture
// the flag takes the flag home and stops the other from doing so.
#pragma once

#include "bot/controller.h"
#include "bot/late_picture.h"
#include "bot/pilot_random.h"
#include "bot/profiles.h"
#include "bot/route_planner.h"

namespace rvx::bot {

enum class Stance { settle, above, fromBelow };

// What the pilot remembers from pass to pass, beyond what his screen shows.
struct Memory {
    // Race: he touched the goal that stands at this overview marker; the heat's state is not shown.
    bool touchedGoal = false;
    int touchedGoalX = -1, touchedGoalY = -1;
    // Deathmatch and the fights of the other modes: one engagement lasts while he is close.
    int lastCloseFrame = -1000;
    Stance stance = Stance::settle;
    int framesOutOfLine = 0;
    int rowOffset = -1;  // the row he holds against the other's, own row less his
    // The goal or flag exactly where the view last showed it.
    SeenPlace goalSeen;
    // The spot to wait for the next goal at: the middle of the level's open cells.
    int waitX = 320, waitY = 200;
};

struct Plan {
    Objective objective;
    bool shoot = false;  // fire at the other helicopter when lined up
    bool committed = false;  // lined up on him: hold the row rather than dodge
    int climbCap = 60;       // tenths of a pixel a frame up or down
    int sideCap = 60;        // and left or right
};

struct Situation {
    const Seen& now;
    const WallGrid& walls;
    const LatePicture& picture;
    const Profile& profile;
    int frame = 0;
    double aimError = 0;  // pixels the pilot misjudges the other's row by, for now
    bool otherFresh = false;  // the other helicopter has just re-entered: keep away from his base
    bool holdFire = false;    // a truce: fire at nothing
};

Plan planFor(const Situation& situation, Memory& memory, RoutePlanner& planner, PilotRandom& random);

// The middle of a level's open cells, or the open cell nearest to it.
void findWaitingSpot(const WallGrid& walls, Memory& memory);

// Open cells all along the straight line between two points.
bool lineOfSight(const WallGrid& walls, double x1, double y1, double x2, double y2);

}  // namespace rvx::bot
