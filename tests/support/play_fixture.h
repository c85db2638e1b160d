// A Game ready to play frames in-process: headless platform, keyboard on, pictures with known
// pixels, a world whose every pixel tells where it came from, and a TileMap the test sets.
#pragma once

#include <cstdint>
#include <string>

#include "game/game.h"
#include "platform/headless/headless_platform.h"

namespace rvx::test {

// A w x h sprite whose pixel (c, r) is colour(c, r).
template <class Colour>
SpriteBuffer spriteOf(int w, int h, Colour colour) {
    SpriteBuffer sprite(static_cast<std::size_t>(Kit::spriteBytes(0, 0, w - 1, h - 1)));
    sprite[0] = static_cast<std::uint8_t>((8 * w) & 0xFF);
    sprite[1] = static_cast<std::uint8_t>((8 * w) >> 8);
    sprite[2] = static_cast<std::uint8_t>(h);
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) sprite[4 + r * w + c] = static_cast<std::uint8_t>(colour(c, r));
    }
    return sprite;
}

// Helicopter pictures: column c of rotor frame f of player p has colour heliColour(f, p, c), so
// a mirrored paste and the rotor frame both show in the pixels.
inline int heliColour(int frame, int player, int column) { return 130 + 30 * frame + 15 * player + column; }
constexpr int HomeColour[2] = {210, 211};
constexpr int GoalColour = 220;

// World pixel (wx, wy) as the quarter layers hold it in these tests: different in every quarter
// and along both axes, never 0, and below the pictures' colours.
inline int worldColour(int wx, int wy) {
    const int quarter = wx / 320 + 2 * (wy / 200);
    return 1 + (wx % 5 + 5 * (wy % 5)) + 25 * quarter;
}

struct PlayFixture {
    HeadlessPlatform platform{HeadlessOptions{}};
    Game game{platform};

    PlayFixture() {
        Kit& kit = game.kit;
        kit.installKeyboard();
        Resources& res = game.resources;
        for (int f = 0; f < 2; ++f) {
            for (int p = 0; p < 2; ++p) res.heliSprites[f][p] = spriteOf(15, 7, [&](int c, int) { return heliColour(f, p, c); });
        }
        for (int p = 0; p < 2; ++p) res.homeSprites[p] = spriteOf(16, 16, [&](int, int) { return HomeColour[p]; });
        res.goalSprite = spriteOf(8, 16, [](int, int) { return GoalColour; });
        res.viewBuffer.assign(static_cast<std::size_t>(Kit::spriteBytes(0, 0, 95, 71)), 0);
        for (int i = 0; i <= 640; ++i) res.pixelToTile[i] = static_cast<std::int16_t>(i / 8);
        for (int wy = 0; wy < 400; ++wy) {
            for (int wx = 0; wx < 640; ++wx) {
                kit.setPixel(2 + wx / 320 + 2 * (wy / 200), wx % 320, wy % 200, worldColour(wx, wy));
            }
        }
        game.frontEnd.settings.collisionDamage = 1;
        // Out of the way of most tests: the bases and the goal near the world's edges.
        player(0).homeX = 10;
        player(0).homeY = 390;
        player(1).homeX = 630;
        player(1).homeY = 390;
        game.match.goalX = 320;
        game.match.goalY = 10;
    }

    Player& player(int p) { return game.match.players[p]; }

    // A helicopter at rest at (x10, y10), with the previous-frame fields there too.
    void place(int p, int x10, int y10) {
        Player& pl = player(p);
        pl.x10 = pl.prevX10 = x10;
        pl.y10 = pl.prevY10 = y10;
        pl.px = pl.prevPx = x10 / 10;
        pl.py = pl.prevPy = y10 / 10;
        pl.vx = pl.vy = 0;
        pl.energy = 72;
    }
    void hold(int code, bool down = true) { game.kit.keys().set(code, down); }
    // Shots that fly and hit: a one-pixel shot picture, `maxAmmo` slots a player, the table's
    // last slot in use as a match start sets it.
    void loadShots(int maxAmmo) {
        game.resources.ammoSprite = spriteOf(1, 1, [](int, int) { return 15; });
        game.frontEnd.settings.maxAmmo = maxAmmo;
        game.match.lastAmmoSlot = 2 * maxAmmo + 1;
    }
    void solid(int column, int row, int tile = 1) { game.levels.tileMap[column][row] = static_cast<std::int16_t>(tile); }
    int pixel(int layer, int x, int y) const { return game.kit.getPixel(layer, x, y); }
};

}  // namespace rvx::test
