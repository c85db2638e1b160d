/*
 * Sets up graphics and the keyboard, then redraws the list of held keys for ever; each pass is
 * drawn on layer 1 and copied whole to layer 0.
 */
#include "shell/key_test.h"

#include <string>

namespace rvx {

void runKeyTest(Kit& kit) {
    kit.kitInit(7, 0, 0);
    kit.enterGraphicsMode();
    kit.installKeyboard();
    for (;;) {
        kit.beginPass(Scene::keyTest);
        kit.clearLayer(1);
        kit.printText(1, "Rotorvex 2 key test", -32768, 8, 12);
        kit.printText(1, "Hold keys: the game sees these held", -32768, 24, 7);
        kit.drawLine(1, 16, 36, 303, 36, 8);
        int row = 0;
        for (int code = 0; code < KeyCount; ++code) {
            if (!kit.keyDown(code)) continue;
            // Three columns of names, as many keys as a keyboard can hold at once.
            int x = 24 + (row % 3) * 96;
            int y = 48 + (row / 3) * 10;
            // The eighth held key has row 7, so x = 24 + 1 * 96 = 120 and y = 48 + 2 * 10 = 68.
            // Row 42 would reach y = 188, the closing line's place, so keys from there on are
            // counted but not drawn.
            if (y < 180) kit.printText(1, nameOfScancode(code) + " (" + std::to_string(code) + ")", x, y, 15);
            ++row;
        }
        kit.printText(1, "Close the window to quit", -32768, 188, 8);
        kit.copyLayer(1, 0);
        kit.waitRetrace(1);
    }
}

}  // namespace rvx
