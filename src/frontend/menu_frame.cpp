/*
 * Pictures are composed in layer 1 and copied to the screen last, after the retrace wait, so the
 * screen is not given a half-drawn frame.
 */
#include "frontend/menu_frame.h"

#include "frontend/backdrop.h"
#include "view/frame_pacing.h"

namespace rvx {

void finishMenuFrame(Game& game) {
    runBackdropStep(game);
    waitRetraceAsSet(game.kit, game.frontEnd.settings);
    game.kit.copyLayer(1, 0);
}

void waitEnterRelease(Game& game, Scene scene) {
    Kit& kit = game.kit;
    do {
        kit.beginPass(scene);
        kit.copyLayer(7, 1);
        finishMenuFrame(game);
    } while (kit.keyDown(scancode::enter));
}

}  // namespace rvx
