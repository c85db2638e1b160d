// The page's keys (KeyboardEvent.code) as PC set-1 scancodes, the codes the game's key table is
// indexed by.
#pragma once

#include <string_view>

namespace rvx {

// The set-1 scancode of a key by its KeyboardEvent.code ("KeyA", "ArrowLeft", ...), or 0 for a
// key the PC keyboard of the game did not have. As in the window, keys with an extended code on
// the PC share their base code: both Ctrls are 29, the arrows 72/75/77/80 like the keypad's.
int setOneScancodeOfDomCode(std::string_view code);

}  // namespace rvx
