// The compose buffer of the play screen: every frame starts from its background and is shown whole.
#pragma once

#include "kit/kit.h"

namespace rvx {

// The play screen's background (layer 6: black, the level overview) into layer 1.
void startComposing(Kit& kit);

// Layer 1 onto the screen in one copy, so the screen never shows a half-built frame.
void showComposed(Kit& kit);

}  // namespace rvx
