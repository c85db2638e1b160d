// The key-test screen: shows which keys the game sees held, to find what a keyboard cannot register.
#pragma once

#include "kit/kit.h"

namespace rvx {

[[noreturn]] void runKeyTest(Kit& kit);

}  // namespace rvx
