#include "match/play_loop.h"

namespace rvx {

// A stand-in until the match is written: it shows the play screen's background (layer 6) frame
// after frame and returns on Escape, as the real loop will.
void runPlayLoop(Game& game) {
    Kit& kit = game.kit;
    const Settings& settings = game.frontEnd.settings;
    for (;;) {
        kit.beginPass(Scene::play);
        kit.copyLayer(6, 1);
        if (settings.waitVBlank) kit.waitRetrace(settings.vblankCount);
        kit.copyLayer(1, 0);
        if (kit.keyDown(scancode::escape)) {
            game.frontEnd.menuCursor = 1;
            return;
        }
    }
}

}  // namespace rvx
