// The skill levels: what a player would notice of a pilot, set per level.
#pragma once

#include "bot/computer_players.h"

namespace rvx::bot {

struct Profile {
    int reaction = 14;       // frames the world reaches the pilot late; his own helicopter is current
    int minimumHold = 3;     // frames a change of the direction keys is held at least
    int speedCap = 60;       // tenths of a pixel a frame, on each axis
    int aimError = 3;        // pixels, up or down, redrawn every AimRedrawFrames
    double fireChance = 0.8; // chance that a moment lined up to fire is taken
    bool dodges = true;      // reads the shots coming at him
    bool leads = true;       // aims where the target's climb or descent takes it
};

constexpr int AimRedrawFrames = 35;  // half a second
constexpr int FirePressFrames = 2;   // a fire press lasts at least this long

Profile profileOf(Level level);

}  // namespace rvx::bot
