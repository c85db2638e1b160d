// Frame pacing: the retrace wait that the settings ask for before a frame is shown.
#pragma once

#include "game/game.h"

namespace rvx {

// How many retrace starts a frame waits for: none while waitVBlank is off or vblankCount is 0
// or less, otherwise vblankCount but at most 7, so that no settings file can stall the game.
int retraceWaits(const Settings& settings);

// Waits retraceWaits(settings) times for the start of the vertical retrace. Used by the play
// frame and by every menu pass.
void waitRetraceAsSet(Kit& kit, const Settings& settings);

}  // namespace rvx
