#include "frontend/main_menu.h"

namespace rvx {

// A stand-in until the front end is written: "New Game" and "Return to game" over the menu
// picture, Up and Down once per press, Enter chooses, Escape ends the program.
void runMainMenu(Game& game) {
    Kit& kit = game.kit;
    FrontEndState& fe = game.frontEnd;
    static const char* const items[] = {"New Game", "Return to game"};
    bool upLatch = true, downLatch = true;  // a key held on entry needs a release first
    for (;;) {
        kit.beginPass(Scene::menu);
        kit.copyLayer(7, 1);
        kit.printText(1, "Main Menu", -32768, 0, 12);
        bool up = kit.keyDown(scancode::up) != 0, down = kit.keyDown(scancode::down) != 0;
        if (up && !upLatch) fe.menuCursor = 0;
        if (down && !downLatch) fe.menuCursor = 1;
        upLatch = up;
        downLatch = down;
        if (fe.menuCursor < 0 || fe.menuCursor > 1) fe.menuCursor = 0;
        if (kit.keyDown(scancode::enter)) {
            fe.menuResult = fe.menuCursor;
            return;
        }
        for (int i = 0; i < 2; ++i) kit.printText(1, items[i], -32768, 72 + 16 * i, i == fe.menuCursor ? 15 : 10);
        if (fe.settings.waitVBlank) kit.waitRetrace(fe.settings.vblankCount);
        kit.copyLayer(1, 0);
        if (kit.keyDown(scancode::escape)) kit.endProgram(0);
    }
}

}  // namespace rvx
