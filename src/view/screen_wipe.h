// The wipe between screens: every eighth row blacked out at a time, in eight steps.
#pragma once

#include "kit/kit.h"

namespace rvx {

void screenWipe(Kit& kit);

}  // namespace rvx
