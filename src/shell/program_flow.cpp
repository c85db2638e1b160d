/*
 * Starts up once, then goes round between the main menu and the play loop without returning. A
 * menuResult of 0 builds a new world first; other values play on in the world as it stands.
 */
#include "shell/program_flow.h"

#include "frontend/backdrop.h"
#include "frontend/main_menu.h"
#include "levels/world_build.h"
#include "match/ammo.h"
#include "match/play_loop.h"
#include "shell/startup.h"
#include "view/screen_wipe.h"

namespace rvx {

void refuseLevel(Game& game) {
    Kit& kit = game.kit;
    kit.clearLayer(0);
    kit.printText(0, "This level has no empty place to start", -32768, 88, 12);
    kit.printText(0, "Press Enter", -32768, 104, 15);
    kit.waitKey(scancode::enter, Scene::notice);
}

void runGame(Game& game) {
    startUp(game);
    for (;;) {
        resetBackdrop(game);
        screenWipe(game.kit);
        runMainMenu(game);
        screenWipe(game.kit);
        if (game.frontEnd.menuResult == 0) {
            // A failed build leads back to the menu, so the play loop never gets a world that
            // could not be built.
            if (!buildWorld(game)) {
                refuseLevel(game);
                continue;
            }
        }
        // After the build, which does not read it; a resumed match may have it grown.
        setLastAmmoSlot(game, game.frontEnd.menuResult == 0);
        runPlayLoop(game);
    }
}

}  // namespace rvx
