// The level backdrop: a 320x200 rock face that repeats two by two over the world without a seam.
#pragma once

#include "kit/image_codec.h"

namespace rvx::art {

// Pixels in the backdrop ramp only; the palette is the whole game palette (entries 0-127, the
// tile picture's colours at 32 and 33, 128-255 black).
IndexedImage makeBackdrop();

}  // namespace rvx::art
