/*
 * Darkens a copy of the screen on layer 1, showing it after each pass.
 */
#include "view/screen_wipe.h"

namespace rvx {

void screenWipe(Kit& kit) {
    kit.copyLayer(0, 1);
    for (int p = 0; p < 8; ++p) {
        // Pass p = 3 blacks out rows 3, 11 and so on to 195.
        for (int j = 0; j < 25; ++j) kit.drawLine(1, 0, 8 * j + p, 319, 8 * j + p, 0);
        kit.copyLayer(1, 0);
    }
    kit.waitRetrace(20);
}

}  // namespace rvx
