#include "match/debug_keys.h"

namespace rvx {
namespace {

constexpr int NoticeColour = 12;

struct HelpLine {
    const char* text;
    int row, colour;
};
constexpr HelpLine helpLines[] = {
    {"Rotorvex 2", 0, 12},
    {"Debug keys", 8, 4},
    {"F10-H = This Help", 32, 10},
    {"F10-1 = Stop ammo moving", 40, 10},
    {"F10-2 = Disable Collision detection", 48, 10},
};

// Straight onto the screen; the frame's own picture replaces it when the frame is shown.
void showHelpScreen(Kit& kit) {
    kit.clearLayer(0);
    for (const HelpLine& line : helpLines) kit.printText(0, line.text, 0, line.row, line.colour);
    kit.waitKey(scancode::enter, Scene::help);
}

}  // namespace

void readDebugKeys(Game& game) {
    Kit& kit = game.kit;
    MatchState& m = game.match;
    if (kit.keyDown(scancode::leftShift) && kit.keyDown(scancode::rightShift)) {
        m.debugKeysActive = -1;
        // Drawn before the views and the display, which then lie on this field.
        kit.fillBox(1, 0, 0, ScreenWidth - 1, ScreenHeight - 1, NoticeColour);
        kit.printText(1, "DEBUG KEYS ACTIVE", 0, 191, 0);
    }
    if (!m.debugKeysActive || !kit.keyDown(scancode::f10)) return;
    if (kit.keyDown(scancode::one)) m.stopAmmo = ~m.stopAmmo;
    if (kit.keyDown(scancode::two)) m.noCollision = ~m.noCollision;
    if (kit.keyDown(scancode::h)) showHelpScreen(kit);
}

}  // namespace rvx
