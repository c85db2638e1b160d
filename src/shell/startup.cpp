/*
 * Sets up the kit, then fills the given Game with settings, resources and levels between a loading
 * and a title screen. The steps share the kit's layers and the palettes in Resources, so their
 * order matters.
 */
#include "shell/startup.h"

#include "frontend/settings_file.h"
#include "levels/level_directory.h"
#include "shell/resources.h"
#include "view/screen_wipe.h"

namespace rvx {
namespace {

void showLoadingScreen(Game& game) {
    Kit& kit = game.kit;
    SpriteBuffer& stamp = game.resources.loadingStamp;
    kit.printText(1, "LOADING", 0, 0, 8);
    stamp.assign(static_cast<std::size_t>(Kit::spriteBytes(0, 0, 63, 15)), 0);
    kit.grabSprite(1, 0, 0, 63, 15, stamp);
    // A stamp is 64 by 16: 6 columns reach x 384 and 13 rows y 208, past the 320 by 200 title
    // picture's size.
    for (int row = 0; row <= 12; ++row) {
        for (int column = 0; column <= 5; ++column) kit.putSpriteDithered(0, column * 64, row * 16, stamp, 85);
    }
    kit.printText(0, "Rotorvex 2", -32768, 96, 12);
}

void showTitleScreen(Game& game) {
    Kit& kit = game.kit;
    Resources& res = game.resources;
    // Taken before the fade to black changes it; startUp sets it again after the title.
    kit.getPalette(res.gamePalette);
    kit.fadeToColour(0, 0, 0);
    int width = 319, height = 199;
    kit.loadImage(0, 0, 0, "rvx.bmp", res.titlePalette, width, height);
    kit.fadeToPalette(res.titlePalette);
    kit.waitKey(scancode::enter, Scene::title);
}

}  // namespace

void startUp(Game& game) {
    Kit& kit = game.kit;
    Resources& res = game.resources;
    kit.kitInit(7, 0, 0);
    kit.enterGraphicsMode();
    kit.resetFont();
    showLoadingScreen(game);
    readSettings(game.frontEnd.settings);
    loadResourcesPartOne(game);
    readLevelDirectory(game);
    loadResourcesPartTwo(game);
    kit.installKeyboard();
    res.viewBuffer.assign(static_cast<std::size_t>(Kit::spriteBytes(0, 0, 95, 71)), 0);
    game.match.ammoTable.fill(AmmoSlot{});

    showTitleScreen(game);
    screenWipe(kit);
    // Cleared before the palette changes, so the layer's old pixels don't show in the game's
    // colours.
    kit.clearLayer(0);
    kit.setPalette(res.gamePalette);
}

}  // namespace rvx
