/*
 * Copies a camera's window out of a world kept as four 320x200 quarters. It starts with the
 * quarter that holds the window's top-left corner and adds the neighbours that the window reaches
 * into. The pieces share one buffer, so each is put down before the next is grabbed.
 */
#include "view/draw_view.h"

#include "view/camera.h"

namespace rvx {
namespace {

constexpr int QuarterWidth = 320;
constexpr int QuarterHeight = 200;

}  // namespace

void drawView(Game& game, const Camera& camera, int ox, int oy, int frameColour) {
    Kit& kit = game.kit;
    SpriteBuffer& piece = game.resources.viewBuffer;
    kit.drawBox(1, ox - 1, oy - 1, ox + ViewWidth, oy + ViewHeight, frameColour);

    const int gx = camera.camX % QuarterWidth, gy = camera.camY % QuarterHeight;
    // Layers 2 and 3 are the upper quarters, 4 and 5 the lower: a camera at (330, 210) gives 2 + 1
    // + 2 = 5.
    const int first = 2 + camera.camX / QuarterWidth + 2 * (camera.camY / QuarterHeight);
    int x2 = gx + ViewWidth - 1, y2 = gy + ViewHeight - 1;
    // The columns and rows of the window that lie in the quarter to the right and below.
    int overX = 0, overY = 0;
    if (x2 > QuarterWidth - 1) {
        x2 = QuarterWidth - 1;
        // With gx = 300, columns 300 to 319 come from this quarter and 300 - 224 = 76 from the
        // next, 96 in all.
        overX = gx - (QuarterWidth - ViewWidth);
    }
    if (y2 > QuarterHeight - 1) {
        y2 = QuarterHeight - 1;
        overY = gy - (QuarterHeight - ViewHeight);
    }

    kit.grabSprite(first, gx, gy, x2, y2, piece);
    kit.putSpriteOpaque(1, ox, oy, piece);
    if (overX > 0) {
        kit.grabSprite(first + 1, 0, gy, overX - 1, y2, piece);
        kit.putSpriteOpaque(1, ox + ViewWidth - overX, oy, piece);
    }
    if (overY > 0) {
        kit.grabSprite(first + 2, gx, 0, x2, overY - 1, piece);
        kit.putSpriteOpaque(1, ox, oy + ViewHeight - overY, piece);
    }
    if (overX > 0 && overY > 0) {
        kit.grabSprite(first + 3, 0, 0, overX - 1, overY - 1, piece);
        kit.putSpriteOpaque(1, ox + ViewWidth - overX, oy + ViewHeight - overY, piece);
    }
}

}  // namespace rvx
