// The way out: the credits screen in a rotating red palette, then the farewell on the text screen.
#pragma once

#include "kit/kit.h"

namespace rvx {

// Never returns: the program ends with exit code 0 after Enter in the farewell.
[[noreturn]] void runCreditsAndExit(Kit& kit);

}  // namespace rvx
