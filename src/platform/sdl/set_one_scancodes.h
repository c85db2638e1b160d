// The window's keys as PC set-1 scancodes, the codes the game's key table is indexed by.
#pragma once

// The angle-bracket path keeps this header usable from code built without SDL's own include flags.
#include <SDL2/SDL_scancode.h>

namespace rvx {

// The set-1 scancode of an SDL key, or 0 for a key the PC keyboard of the game did not have.
// Keys with an extended (E0) code on the PC share their base code: the right Ctrl is 29, the
// keypad Enter 28, the arrow block 72/75/77/80 like the keypad's arrows.
int setOneScancode(SDL_Scancode scancode);

}  // namespace rvx
