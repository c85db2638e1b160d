#include "frontend/options_screen.h"

#include <string>

#include "frontend/menu_frame.h"
#include "frontend/settings_file.h"
#include "view/number_text.h"

namespace rvx {
namespace {

constexpr int SaveLatch = 5;              // after the latches of keys 1 to 5
constexpr double SaveFailureShown = 2.0;  // seconds

struct OptionLine {
    const char* label;
    int row;
};
constexpr OptionLine optionLines[] = {
    {"1.Collision damage", 32}, {"2.Use 3D-Acceleration", 40}, {"3.Wait for VBlank", 48},
    {"4.VBlank Count:", 56},    {"5.Max ammo:", 64},
};

// The settings in the order of their keys 1 to 5, each with the number of values it cycles through.
struct CycledSetting {
    int& value;
    int values;
};

void changeSettings(Game& game) {
    Kit& kit = game.kit;
    Settings& s = game.frontEnd.settings;
    CycledSetting cycled[] = {{s.collisionDamage, 2}, {s.noiseEffect, 2}, {s.waitVBlank, 2}, {s.vblankCount, 8},
                              {s.maxAmmo, 32}};
    for (int i = 0; i < 5; ++i) {
        // A stored value out of range is replaced by its successor's remainder, sign and all.
        if (game.frontEnd.optionLatches[i].pressed(kit.keyDown(scancode::one + i))) {
            cycled[i].value = (cycled[i].value + 1) % cycled[i].values;
        }
    }
}

void drawTexts(Game& game, bool showSaveFailure) {
    Kit& kit = game.kit;
    const Settings& s = game.frontEnd.settings;
    kit.printText(1, "Use Numberkeys to change settings", 0, 0, 12);
    kit.printText(1, "S=Save settings", 0, 192, 12);
    const int colours[] = {s.collisionDamage * 8 + 2, s.noiseEffect * 8 + 2, s.waitVBlank * 8 + 2,
                           s.waitVBlank * 8 + 2, 10};
    const std::string texts[] = {optionLines[0].label, optionLines[1].label, optionLines[2].label,
                                 optionLines[3].label + numberText(s.vblankCount),
                                 optionLines[4].label + numberText(s.maxAmmo)};
    for (int i = 0; i < 5; ++i) kit.printText(1, texts[i], 0, optionLines[i].row, colours[i]);
    if (showSaveFailure) kit.printText(1, "Settings not saved", -32768, 96, 12);
}

}  // namespace

void runOptionsScreen(Game& game) {
    Kit& kit = game.kit;
    Settings& settings = game.frontEnd.settings;
    double saveFailureUntil = -1;
    for (;;) {
        kit.beginPass(Scene::options);
        kit.copyLayer(7, 1);
        changeSettings(game);
        // The file gets the values as this pass's keys left them, before the wait is tied to the count.
        if (game.frontEnd.optionLatches[SaveLatch].pressed(kit.keyDown(scancode::s)) && !writeSettings(settings)) {
            saveFailureUntil = kit.platform().now() + SaveFailureShown;
        }
        if (settings.vblankCount == 0) settings.waitVBlank = 0;
        drawTexts(game, kit.platform().now() < saveFailureUntil);
        finishMenuFrame(game);
        if (kit.keyDown(scancode::enter)) {
            waitEnterRelease(game, Scene::options);
            return;
        }
    }
}

}  // namespace rvx
