/*
 * Runs frames back to back, opening a pass before each one.
 */
#include "match/play_loop.h"

#include "match/frame.h"

namespace rvx {

void runPlayLoop(Game& game) {
    for (;;) {
        game.kit.beginPass(Scene::play);
        if (playFrame(game)) return;
    }
}

}  // namespace rvx
