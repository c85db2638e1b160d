/*
 * Each pass moves the highlight, redraws the list into layer 1 and shows it through
 * finishMenuFrame. selectedLevel is edited in place, so Enter only ends the loop and there is no
 * way to leave with the old choice restored.
 */
#include "frontend/level_selection.h"

#include <algorithm>

#include "frontend/menu_frame.h"

namespace rvx {

void runLevelSelection(Game& game) {
    Kit& kit = game.kit;
    FrontEndState& fe = game.frontEnd;
    LevelState& levels = game.levels;
    for (;;) {
        kit.beginPass(Scene::levels);
        kit.copyLayer(7, 1);
        kit.printText(1, "Select Level", -32768, 0, 12);
        if (fe.upLatch.pressed(kit.keyDown(scancode::up))) --levels.selectedLevel;
        if (fe.downLatch.pressed(kit.keyDown(scancode::down))) ++levels.selectedLevel;
        if (levels.selectedLevel < 0) levels.selectedLevel = 0;
        if (levels.selectedLevel > levels.lastLevel) levels.selectedLevel = levels.lastLevel;
        // Names from entry 23 on lie below the screen's edge; they can still be chosen, out of sight.
        const int shown = std::min(levels.lastLevel + 1, static_cast<int>(levels.directory.size()));
        for (int i = 0; i < shown; ++i) {
            kit.printText(1, levels.directory[i].name, -32768, 16 + 8 * i, i == levels.selectedLevel ? 10 : 2);
        }
        finishMenuFrame(game);
        if (kit.keyDown(scancode::enter)) {
            // The main menu acts on a held Enter and its cursor still stands on "Select level", so
            // returning before the release would open this screen again.
            waitEnterRelease(game, Scene::levels);
            return;
        }
    }
}

}  // namespace rvx
