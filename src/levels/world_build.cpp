/*
 * Turns a grid of tile numbers into the world picture on layers 2 to 5 and a small overview on
 * layer 6, then gives the players, goal and match state their starting values. Both build
 * functions check for an empty cell before changing anything, then draw, then reset. That order
 * matters: drawing also puts the grid into game.levels.tileMap, and the reset picks its random
 * places from that map.
 */
#include "levels/world_build.h"

#include <cmath>

#include "levels/level_directory.h"

namespace rvx {
namespace {

void setPaletteRange(Kit& kit, const Palette& palette, int first, int last) {
    // The palette is flat, three entries a colour: colour 5 reads entries 15, 16 and 17.
    for (int i = first; i <= last; ++i) kit.setColour(i, palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
}

// grid: the tile map to build on; without one, the selected level's file gives it.
void drawWorld(Game& game, const TileMap* grid) {
    Kit& kit = game.kit;
    Resources& res = game.resources;
    kit.printText(0, "Loading and Rendering level...", -32768, 96, 12);
    int width = 319, height = 199;
    kit.loadImage(1, 0, 0, "sandback.bmp", res.gamePalette, width, height);
    setPaletteRange(kit, res.gamePalette, 0, 127);
    // Colours 32 and 33 lie inside the range just set, so the tile colours must come second or
    // they would be overwritten.
    kit.setColour(32, res.tilePalette[3], res.tilePalette[4], res.tilePalette[5]);
    kit.setColour(33, res.tilePalette[6], res.tilePalette[7], res.tilePalette[8]);
    for (int quarter = 2; quarter <= 5; ++quarter) kit.copyLayer(1, quarter);
    kit.fillBox(6, 79, 97, 240, 198, 0);
    if (grid) {
        game.levels.tileMap = *grid;
    } else {
        loadLevelTiles(game, game.levels.selectedLevel);
    }

    for (int x = 0; x < WorldColumns; ++x) {
        for (int y = 0; y < WorldRows; ++y) {
            int px = 8 * x, py = 8 * y;
            // The world is split into four screens of 320 x 200. Cell (50, 30) starts at pixel
            // (400, 240), so it goes to layer 2 + 1 + 2 = 5 at (80, 40).
            int quarter = 2 + px / 320 + 2 * (py / 200);
            int t = game.levels.tileMap[x][y];
            if (t == 0) continue;
            // A number outside 1-19 still gets a picture, since any nonzero cell counts as
            // occupied elsewhere.
            const SpriteBuffer& tile = (t >= 1 && t < 20) ? res.tileSprites[t] : res.unknownTileSprite;
            kit.putSprite(quarter, px % 320, py % 200, tile);
            kit.fillBox(6, 81 + px / 4, 99 + py / 4, 81 + px / 4, 100 + py / 4, 8);
            // World pixels are divided by 4 here, so a cell becomes 2 x 2 pixels: the one at (400,
            // 240) covers 180-181 by 158-159.
            kit.fillBox(6, 80 + px / 4, 98 + py / 4, 81 + px / 4, 99 + py / 4, 7);
        }
    }
    kit.drawBox(6, 79, 97, 240, 198, 15);
}

void resetMatch(Game& game) {
    MatchState& match = game.match;
    for (Player& p : match.players) p.energy = 72;
    for (Player& p : match.players) {
        WorldPoint start = randomFreePlace(game);
        // Positions are kept in tenths of a pixel: a start at 123 is stored as 1230.
        p.x10 = 10 * start.x;
        p.y10 = 10 * start.y;
        p.vx = 0;
        p.vy = 0;
    }
    WorldPoint goal = randomFreePlace(game);
    match.goalX = goal.x;
    match.goalY = goal.y;
    match.flagCarried = 0;
    for (Player& p : match.players) {
        p.frags = 0;
        p.score = 0;
        // The starting place doubles as the home base, where a helicopter out of energy re-enters.
        p.homeX = p.x10 / 10;
        p.homeY = p.y10 / 10;
        // A new match starts clean: nothing of the last one's positions or shots carries over.
        p.px = p.homeX;
        p.py = p.homeY;
        // The wall test restores these fields, so stale ones would throw a helicopter back to a
        // place from the last match.
        p.prevX10 = p.x10;
        p.prevY10 = p.y10;
        p.prevPx = p.px;
        p.prevPy = p.py;
    }
    match.ammoTable.fill(AmmoSlot{});
    // 0 names player 1, who therefore begins as the chaser.
    match.chaser = 0;
    match.touchCooldown = 0;
    match.raceReached1 = match.raceReached2 = match.raceDecided = match.raceFirst = 0;
    match.flagHolder = 0;
}

}  // namespace

// Draws pixels, not cells, until one lies in an empty cell: (123, 45) tests cell [15][5]. The
// result can be anywhere within its cell.
WorldPoint randomFreePlace(Game& game) {
    Kit& kit = game.kit;
    for (;;) {
        kit.mixTimeOfDay();
        int a = static_cast<int>(std::floor(kit.rnd() * 640));
        int b = static_cast<int>(std::floor(kit.rnd() * 400));
        if (game.levels.tileMap[a / 8][b / 8] == 0) return {a, b};
    }
}

// Works on a copy, so the game's own map stays as it is. When selectedLevel is outside the
// directory, the current map is returned unchanged.
TileMap gridOfSelectedLevel(const Game& game) {
    TileMap grid = game.levels.tileMap;
    const auto& directory = game.levels.directory;
    int entry = game.levels.selectedLevel;
    if (entry >= 0 && entry < static_cast<int>(directory.size())) readLevelGrid(directory[entry].fileName, grid);
    return grid;
}

bool hasEmptyCell(const TileMap& grid) {
    for (const auto& column : grid) {
        for (std::int16_t t : column) {
            if (t == 0) return true;
        }
    }
    return false;
}

bool buildWorld(Game& game) {
    // Without an empty cell there is nowhere to start, and the search for one would never end.
    if (!hasEmptyCell(gridOfSelectedLevel(game))) return false;
    drawWorld(game, nullptr);
    resetMatch(game);
    return true;
}

// The grid is copied into the game's map while drawing, so the caller need not keep it afterwards.
bool buildWorldFrom(Game& game, const TileMap& grid) {
    if (!hasEmptyCell(grid)) return false;
    drawWorld(game, &grid);
    resetMatch(game);
    return true;
}

}  // namespace rvx
