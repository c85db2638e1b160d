// The VGA's default palette of its 320x200, 256-colour mode, as 6-bit components.
#pragma once

#include "platform/platform.h"

namespace rvx {

// Entries 0-15 the 16 text colours, 16-31 a grey ramp, 32-247 nine hue wheels of 24 entries
// (high, medium and low intensity, each at high, medium and low saturation), 248-255 black.
const Palette& vgaDefaultPalette();

}  // namespace rvx
