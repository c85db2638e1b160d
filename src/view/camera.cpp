/*
 * Centres a window on each player, keeps it in game.view.cameras, and tests world points against
 * such windows.
 */
#include "view/camera.h"

#include <algorithm>

namespace rvx {

Camera cameraFor(int px, int py) {
    Camera camera;
    // px = 20 gives -28, held at 0; px = 630 gives 582, held at 544.
    camera.camX = std::clamp(px - ViewWidth / 2, 0, MaxCamX);
    camera.camY = std::clamp(py - ViewHeight / 2, 0, MaxCamY);
    return camera;
}

void updateCameras(Game& game) {
    for (int p = 0; p < 2; ++p) {
        const Player& player = game.match.players[p];
        game.view.cameras[p] = cameraFor(player.px, player.py);
    }
}

int inView(int wx, int wy, const Camera& camera) {
    const bool inside = wx >= camera.camX && wx <= camera.camX + ViewWidth - 1 && wy >= camera.camY &&
                        wy <= camera.camY + ViewHeight - 1;
    return inside ? -1 : 0;
}

}  // namespace rvx
