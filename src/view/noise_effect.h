// The "3D-Acceleration" effect: every column of the composed frame jitters one pixel up or down.
#pragma once

#include "kit/kit.h"

namespace rvx {

// Draws 320 numbers from the program's random generator, one per column from left to right; a
// number below 0.5 moves the column up (rows 0-197 take rows 1-198), the rest move it down
// (rows 2-199 take rows 1-198). The rows a move leaves behind keep their pixels. Works on
// layer 1, exactly as one kit scrollArea(1, c, 0, c, 199, d) per column would.
void applyNoiseEffect(Kit& kit);

}  // namespace rvx
