// Building a level into the world layers and the overview, and the fresh start of a match.
#include "levels/world_build.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "support/null_platform.h"
#include "levels/level_directory.h"
#include "support/fixture_data.h"
#include "kit/image_codec.h"

namespace rvx::test {
namespace {

// An 8x8 tile of one colour with a transparent top-left pixel.
SpriteBuffer tileOf(int colour) {
    SpriteBuffer sprite(68, static_cast<std::uint8_t>(colour));
    sprite[0] = 64;
    sprite[1] = 0;
    sprite[2] = 8;
    sprite[3] = 0;
    sprite[4] = 0;
    return sprite;
}

class WorldBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        for (int t = 0; t < 20; ++t) game.resources.tileSprites[t] = tileOf(40 + t);
        game.resources.unknownTileSprite = tileOf(99);
    }
    void TearDown() override { ASSERT_EQ(::chdir(RVX_TEST_SCRATCH), 0); }

    void useLevel(const BloxGrid& grid) {
        writeBytes("level.lvl", levelFile({chunk("NAME", text("Test")), chunk("BLOX", bloxBytes(grid)), chunk("FEND", {})}));
        writeFile("zarlevel.dat", directoryText({"level.lvl"}));
        readLevelDirectory(game);
    }
    int pixel(int layer, int x, int y) const { return game.kit.getPixel(layer, x, y); }

    std::filesystem::path dir;
    NullPlatform platform;
    Game game{platform};
};

TEST_F(WorldBuildTest, SolidCellsGoToTheirQuarterAndTheOverview) {
    BloxGrid grid{};
    grid[bloxIndex(0, 0)] = 1;
    grid[bloxIndex(79, 49)] = 19;
    grid[bloxIndex(5, 10)] = 2;
    grid[bloxIndex(5, 11)] = 2;
    grid[bloxIndex(40, 25)] = 200;  // no picture for this number
    useLevel(grid);
    ASSERT_TRUE(buildWorld(game));

    // Tiles, with the backdrop (black: the picture is missing) through their colour-0 pixel.
    EXPECT_EQ(pixel(2, 0, 0), 0);
    EXPECT_EQ(pixel(2, 1, 0), 41);
    EXPECT_EQ(pixel(5, 312 + 7, 192 + 7), 59);
    EXPECT_EQ(pixel(5, 311, 191), 0);
    EXPECT_EQ(pixel(5, 9, 1), 0);  // world (329, 201) is empty
    EXPECT_EQ(pixel(5, (8 * 40) % 320 + 3, (8 * 25) % 200 + 3), 99);

    // The overview: a 2x2 dot of colour 7 per solid cell, a colour-8 pixel below its right column
    // unless the cell below is solid too, and the white outline.
    struct Expect {
        int x, y, colour;
    };
    const Expect overview[] = {
        {80, 98, 7}, {81, 98, 7}, {80, 99, 7}, {81, 99, 7}, {81, 100, 8}, {80, 100, 0}, {82, 98, 0},
        {238, 196, 7}, {239, 197, 7}, {239, 198, 15},
        {90, 118, 7}, {91, 121, 7}, {91, 120, 7}, {91, 122, 8}, {90, 122, 0},
        {79, 97, 15}, {240, 97, 15}, {79, 198, 15}, {240, 198, 15}, {150, 97, 15}, {79, 150, 15},
        {150, 150, 0}, {78, 97, 0}, {241, 198, 0},
    };
    for (const Expect& e : overview) EXPECT_EQ(pixel(6, e.x, e.y), e.colour) << e.x << "," << e.y;
}

// The display palette after a build: the backdrop's colours in entries 0-127 but for 32 and 33,
// which show the tile picture's colours 1 and 2; the menu's entries 128-255 stay.
TEST_F(WorldBuildTest, BuildShowsTheBackdropPaletteWithTheTileColoursIn32And33) {
    writeBytes("sandback.bmp", encodeBmp(patternPicture(0, 128)));
    const std::uint8_t tileColours[6] = {11, 22, 33, 44, 55, 60};
    for (int i = 0; i < 6; ++i) game.resources.tilePalette[3 + i] = tileColours[i];
    for (int i = 0; i < 256; ++i) game.kit.setColour(i, 1, 2, 3);
    useLevel(walledGrid());
    ASSERT_TRUE(buildWorld(game));

    Palette shown{};
    game.kit.getPalette(shown);
    for (int i = 0; i < 256; ++i) {
        // The picture's 8-bit colour i is (i, 255 - i, 7i mod 256), shown in 6 bits.
        std::array<int, 3> want = {i / 4, (255 - i) / 4, (i * 7 % 256) / 4};
        if (i == 32 || i == 33) want = {tileColours[3 * (i - 32)], tileColours[3 * (i - 32) + 1], tileColours[3 * (i - 32) + 2]};
        if (i >= 128) want = {1, 2, 3};
        EXPECT_EQ((std::array<int, 3>{shown[3 * i], shown[3 * i + 1], shown[3 * i + 2]}), want) << "entry " << i;
    }
}

TEST_F(WorldBuildTest, MatchStartsOnEmptyCellsWithFullEnergyAndHomesThere) {
    BloxGrid grid = walledGrid();
    for (int x = 0; x < 80; ++x) {
        for (int y = 0; y < 50; ++y) {
            if ((x + y) % 3) grid[bloxIndex(x, y)] = 4;
        }
    }
    useLevel(grid);
    game.match.players[0].facing = 1;
    game.match.players[0].frags = 5;
    game.match.ammoTable[3].active = -1;
    game.match.chaser = -1;
    game.match.debugKeysActive = -1;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(buildWorld(game));
        for (const Player& p : game.match.players) {
            EXPECT_EQ(p.energy, 72);
            EXPECT_EQ(p.x10 % 10, 0);
            EXPECT_EQ(p.y10 % 10, 0);
            EXPECT_EQ(game.levels.tileMap[p.x10 / 80][p.y10 / 80], 0);
            EXPECT_EQ(p.homeX * 10, p.x10);
            EXPECT_EQ(p.homeY * 10, p.y10);
            EXPECT_EQ(p.prevX10, p.x10);
            EXPECT_EQ(p.prevPy, p.homeY);
            EXPECT_EQ(p.frags, 0);
            EXPECT_EQ(p.vx, 0);
        }
        EXPECT_EQ(game.levels.tileMap[game.match.goalX / 8][game.match.goalY / 8], 0);
    }
    EXPECT_EQ(game.match.players[0].facing, 1);
    EXPECT_EQ(game.match.ammoTable[3].active, 0);
    EXPECT_EQ(game.match.chaser, 0);
    EXPECT_EQ(game.match.debugKeysActive, -1);
}

TEST_F(WorldBuildTest, LevelWithoutAnEmptyCellIsRefusedAndNothingChanges) {
    BloxGrid open = walledGrid();
    useLevel(open);
    ASSERT_TRUE(buildWorld(game));
    auto layers = std::vector<Layer>{game.kit.layer(2), game.kit.layer(6)};
    MatchState match = game.match;
    TileMap tiles = game.levels.tileMap;

    BloxGrid full;
    full.fill(3);
    writeBytes("level.lvl", levelFile({chunk("BLOX", bloxBytes(full)), chunk("FEND", {})}));
    EXPECT_FALSE(buildWorld(game));
    EXPECT_EQ(game.kit.layer(2), layers[0]);
    EXPECT_EQ(game.kit.layer(6), layers[1]);
    EXPECT_EQ(game.levels.tileMap, tiles);
    EXPECT_EQ(game.match.players[0].x10, match.players[0].x10);
    EXPECT_EQ(game.match.goalY, match.goalY);
}

TEST(RandomFreePlace, StaysOnTheOneEmptyCell) {
    NullPlatform platform;
    Game game{platform};
    for (auto& column : game.levels.tileMap) column.fill(1);
    game.levels.tileMap[79][49] = 0;
    for (int i = 0; i < 3; ++i) {
        WorldPoint p = randomFreePlace(game);
        EXPECT_EQ(p.x / 8, 79);
        EXPECT_EQ(p.y / 8, 49);
    }
}

// On an empty map every place of the world can come up, from (0, 0) to (639, 399), and none
// outside it.
TEST(RandomFreePlace, ReachesEveryColumnAndRowOfTheWorld) {
    NullPlatform platform;
    Game game{platform};
    std::vector<int> columns(640, 0), rows(400, 0);
    for (int i = 0; i < 40000; ++i) {
        const WorldPoint p = randomFreePlace(game);
        ASSERT_TRUE(p.x >= 0 && p.x < 640 && p.y >= 0 && p.y < 400) << p.x << "," << p.y;
        ++columns[static_cast<std::size_t>(p.x)];
        ++rows[static_cast<std::size_t>(p.y)];
    }
    for (int x = 0; x < 640; ++x) EXPECT_GT(columns[static_cast<std::size_t>(x)], 0) << "column " << x;
    for (int y = 0; y < 400; ++y) EXPECT_GT(rows[static_cast<std::size_t>(y)], 0) << "row " << y;
}

}  // namespace
}  // namespace rvx::test
