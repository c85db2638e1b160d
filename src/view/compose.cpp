/*
 * Opens and closes a frame on layer 1 with whole-layer copies.
 */
#include "view/compose.h"

namespace rvx {

void startComposing(Kit& kit) { kit.copyLayer(6, 1); }

void showComposed(Kit& kit) { kit.copyLayer(1, 0); }

}  // namespace rvx
