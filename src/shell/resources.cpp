#include "shell/resources.h"

#include <cmath>
#include <vector>

#include "frontend/sine_wave.h"
#include "kit/file_bytes.h"

namespace rvx {
namespace {

SpriteBuffer grab(Kit& kit, int layer, int x1, int y1, int x2, int y2) {
    SpriteBuffer sprite(static_cast<std::size_t>(Kit::spriteBytes(x1, y1, x2, y2)));
    kit.grabSprite(layer, x1, y1, x2, y2, sprite);
    return sprite;
}

// Every pixel of colour `from` in the box becomes `to`.
void replaceColour(Kit& kit, int layer, int x1, int y1, int x2, int y2, int from, int to) {
    for (int x = x1; x <= x2; ++x) {
        for (int y = y1; y <= y2; ++y) {
            if (kit.getPixel(layer, x, y) == from) kit.setPixel(layer, x, y, to);
        }
    }
}

// Tile numbers without a picture still show as walls: a red and white warning check.
SpriteBuffer unknownTileSprite() {
    SpriteBuffer sprite(static_cast<std::size_t>(Kit::spriteBytes(0, 0, 7, 7)));
    sprite[0] = 64;
    sprite[2] = 8;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) sprite[4 + y * 8 + x] = ((x / 2 + y / 2) % 2) ? 12 : 15;
    }
    return sprite;
}

}  // namespace

void loadRawImage(Kit& kit, int layer, const std::string& fileName, int x, int y, int lastColumn, int lastRow) {
    // Only the bytes the picture takes are read; a folder, a device or a pipe reads as missing.
    const auto wanted = static_cast<std::size_t>(lastColumn + 1) * static_cast<std::size_t>(lastRow + 1);
    const std::vector<std::uint8_t> bytes = readFileBytes(fileName, wanted).value_or(std::vector<std::uint8_t>{});
    std::size_t next = 0;
    for (int j = 0; j <= lastRow; ++j) {
        for (int i = 0; i <= lastColumn; ++i, ++next) {
            int value = next < bytes.size() ? bytes[next] : 0;
            kit.setPixel(layer, x + i, y + j, value);
        }
    }
}

void loadResourcesPartOne(Game& game) {
    Kit& kit = game.kit;
    Resources& res = game.resources;
    loadRawImage(kit, 0, "ctfgfx.raw", 0, 0, 47, 15);
    res.goalSprite = grab(kit, 0, 0, 0, 7, 15);
    res.homeSprites[0] = grab(kit, 0, 16, 0, 31, 15);
    res.homeSprites[1] = grab(kit, 0, 32, 0, 47, 15);

    int width = 319, height = 199;
    kit.loadImage(7, 0, 0, "rvxmenu.pcx", res.gamePalette, width, height);
    // The menu picture moves to colours 128-255, leaving 0-127 to the game.
    std::uint8_t* menu = kit.layerSegment(7);
    for (int i = 0; i < ScreenBytes; ++i) menu[i] ^= 128;
    for (int i = 0; i <= 127; ++i) {
        kit.setColour(128 + i, res.gamePalette[3 * i], res.gamePalette[3 * i + 1], res.gamePalette[3 * i + 2]);
    }
}

void loadResourcesPartTwo(Game& game) {
    Kit& kit = game.kit;
    Resources& res = game.resources;
    int width = 319, height = 7;
    kit.loadImage(0, 0, 0, "tpic.pcx", res.tilePalette, width, height);
    for (int t = 0; t < 20; ++t) {
        // Colours 1 and 2 of the tiles show the tile picture's own colours, through entries 32 and 33.
        replaceColour(kit, 0, 8 * t, 0, 8 * t + 7, 7, 1, 32);
        replaceColour(kit, 0, 8 * t, 0, 8 * t + 7, 7, 2, 33);
        res.tileSprites[t] = grab(kit, 0, 8 * t, 0, 8 * t + 7, 7);
    }
    res.unknownTileSprite = unknownTileSprite();

    game.frontEnd.backdropObjects.fill(BackdropObject{});
    buildSineTable(res.sineTable);
    for (int i = 0; i <= 640; ++i) res.pixelToTile[i] = static_cast<std::int16_t>(i / 8);

    loadRawImage(kit, 0, "erccop.raw", 0, 0, 14, 13);
    res.heliSprites[0][1] = grab(kit, 0, 0, 0, 14, 6);
    res.heliSprites[1][1] = grab(kit, 0, 0, 7, 14, 13);
    replaceColour(kit, 0, 0, 0, 14, 13, 2, 4);
    res.heliSprites[0][0] = grab(kit, 0, 0, 0, 14, 6);
    res.heliSprites[1][0] = grab(kit, 0, 0, 7, 14, 13);

    kit.setPixel(1, 0, 0, 15);
    res.ammoSprite = grab(kit, 1, 0, 0, 0, 0);
}

}  // namespace rvx
