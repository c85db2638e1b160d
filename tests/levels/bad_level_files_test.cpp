// Level directories and level files that were cut short, edited by hand or named wrongly, as the
// start-up and a new game read them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "support/null_platform.h"
#include "levels/level_contents.h"
#include "levels/level_directory.h"
#include "levels/world_build.h"
#include "platform/errors.h"
#include "support/fixture_data.h"

namespace rvx::test {
namespace {

class BadLevelFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratchDir(std::string("bad-levels-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        for (int t = 0; t < 20; ++t) game.resources.tileSprites[t] = tile(40 + t);
        game.resources.unknownTileSprite = tile(99);
    }
    void TearDown() override { ASSERT_EQ(::chdir(RVX_TEST_SCRATCH), 0); }

    static SpriteBuffer tile(int colour) {
        SpriteBuffer sprite(68, static_cast<std::uint8_t>(colour));
        sprite[0] = 64, sprite[1] = 0, sprite[2] = 8, sprite[3] = 0;
        return sprite;
    }
    // The directory read from text: the fatal error's message, or "" when it was read.
    std::string readDirectory(const std::string& text) {
        writeFile("zarlevel.dat", text);
        try {
            readLevelDirectory(game);
        } catch (const FatalError& error) {
            EXPECT_EQ(error.file, "zarlevel.dat");
            return error.message;
        }
        return "";
    }

    std::filesystem::path dir;
    NullPlatform platform;
    Game game{platform};
};

TEST_F(BadLevelFiles, EveryCutOfTheDirectoryStopsTheProgramOrListsWhatIsLeft) {
    writeBytes("a.lvl", levelFile({chunk("NAME", text("Alpha")), chunk("FEND", {})}));
    writeBytes("b.lvl", levelFile({chunk("NAME", text("Beta")), chunk("FEND", {})}));
    const std::string whole = directoryText({"a.lvl", "b.lvl"});  // "ZarvoLevels", " 1", two names
    const std::size_t secondName = whole.rfind("b.lvl");
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        const std::string message = readDirectory(whole.substr(0, length));
        if (length <= secondName) {
            EXPECT_EQ(message, "Input past end of file");
            continue;
        }
        ASSERT_EQ(message, "");
        ASSERT_EQ(game.levels.directory.size(), 2u);
        EXPECT_EQ(game.levels.directory[0].name, "Alpha");
        // A name cut short names a file that is not there: its level has no name.
        EXPECT_EQ(game.levels.directory[1].name, length >= secondName + 5 ? "Beta" : "");
    }
}

TEST_F(BadLevelFiles, LastLevelOutsideItsRangeOrNoNumber) {
    writeBytes("a.lvl", levelFile({chunk("NAME", text("Alpha")), chunk("FEND", {})}));
    EXPECT_EQ(readDirectory("ZarvoLevels\r\n-1\r\na.lvl\r\n"), "No level listed");
    EXPECT_EQ(readDirectory("ZarvoLevels\r\n-40000\r\na.lvl\r\n"), "No level listed");
    // 40000 is more than a 16-bit count holds: it is taken as 32767, and 32,768 names must follow.
    EXPECT_EQ(readDirectory("ZarvoLevels\r\n 40000\r\na.lvl\r\na.lvl\r\na.lvl\r\n"), "Input past end of file");
    std::string many = "ZarvoLevels\r\n 40000\r\n";
    for (int i = 0; i < 32768; ++i) many += "a.lvl\r\n";
    ASSERT_EQ(readDirectory(many), "");
    EXPECT_EQ(game.levels.lastLevel, 32767);
    ASSERT_EQ(game.levels.directory.size(), 32768u);
    EXPECT_EQ(game.levels.directory[32767].name, "Alpha");
    // Text where the count goes reads as 0: one level.
    ASSERT_EQ(readDirectory("ZarvoLevels\r\nmany\r\na.lvl\r\n"), "");
    EXPECT_EQ(game.levels.directory.size(), 1u);
}

TEST_F(BadLevelFiles, NamesUpToTheirLimit) {
    const std::string longest(32767, 'n');
    writeBytes("longest.lvl", levelFile({chunk("NAME", text(longest)), chunk("FEND", {})}));
    writeBytes("longer.lvl", levelFile({chunk("NAME", text(std::string(40000, 'o'))), chunk("FEND", {})}));
    // Longer than the file: the bytes that are not there read as 0.
    writeBytes("short.lvl", levelFile({chunk("NAME", text("Cut"), 10)}));
    writeBytes("odd.lvl", levelFile({chunk("NAME", Bytes{0, '\r', '\n', ',', '"', 0x84, 0xff}), chunk("FEND", {})}));
    ASSERT_EQ(readDirectory(directoryText({"longest.lvl", "longer.lvl", "short.lvl", "odd.lvl"})), "");
    EXPECT_EQ(game.levels.directory[0].name, longest);
    EXPECT_EQ(game.levels.directory[1].name, std::string(32767, 'o'));
    EXPECT_EQ(game.levels.directory[2].name, std::string("Cut\0\0\0\0\0\0\0", 10));
    EXPECT_EQ(game.levels.directory[3].name, std::string("\0\r\n,\"\x84\xff", 7));
}

TEST_F(BadLevelFiles, WhatIsNoLevelFileReadsAsAnEmptyOneAtOnce) {
    std::filesystem::create_directory("folder.lvl");
    ASSERT_EQ(::mkfifo("pipe.lvl", 0644), 0);
    writeBytes("empty.lvl", {});
    game.levels.tileMap[3][4] = 5;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(readDirectory(directoryText({"folder.lvl", "pipe.lvl", "/dev/zero", "empty.lvl", "", "missing.lvl"})), "");
    for (int entry = 0; entry < 6; ++entry) {
        EXPECT_EQ(game.levels.directory[entry].name, "") << entry;
        loadLevelTiles(game, entry);
    }
    EXPECT_EQ(game.levels.tileMap[3][4], 5);  // no grid in any of them: the TileMap stays
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(BadLevelFiles, EveryCutOfALevelFileGivesWhatIsLeftAndZeroForTheRest) {
    BloxGrid grid = walledGrid();
    grid[bloxIndex(40, 25)] = 200;
    const Bytes whole = levelFile({chunk("NAME", text("Walls")), chunk("BLOX", bloxBytes(grid)), chunk("FEND", {})});
    constexpr std::size_t NameAt = 40, GridAt = 40 + 5 + 8;
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const LevelContents contents = readLevelContents(cut);
        // The name chunk's length field is only whole from byte 40 on; until then it reads short.
        if (length >= NameAt) {
            std::string name = "Walls";
            for (std::size_t i = length - NameAt; i < 5 && length < NameAt + 5; ++i) name[i] = '\0';
            EXPECT_EQ(contents.name, name);
        }
        if (length >= GridAt) {
            for (std::size_t k = 0; k < BloxBytes; ++k) {
                const std::uint8_t want = GridAt + k < length ? grid[k] : 0;
                if (contents.grid[k] != want) {
                    ADD_FAILURE() << "grid byte " << k;
                    break;
                }
            }
        }
        EXPECT_GE(contents.chunks.size(), 1u);
        EXPECT_LE(contents.chunks.size(), 3u);
    }
}

TEST_F(BadLevelFiles, DamagedGridsBuildWhatTheyHoldOrAreRefused) {
    // Every tile number without a picture is a wall drawn with the stand-in picture.
    BloxGrid numbers{};
    for (int t = 20; t <= 255; ++t) numbers[static_cast<std::size_t>(bloxIndex((t - 20) % 80, (t - 20) / 80 * 2))] = static_cast<std::uint8_t>(t);
    BloxGrid full;
    full.fill(255);
    BloxGrid oneHole = full;
    oneHole[bloxIndex(79, 49)] = 0;
    writeBytes("numbers.lvl", levelFile({chunk("BLOX", bloxBytes(numbers))}));
    writeBytes("full.lvl", levelFile({chunk("BLOX", bloxBytes(full))}));
    writeBytes("hole.lvl", levelFile({chunk("BLOX", bloxBytes(oneHole))}));
    ASSERT_EQ(readDirectory(directoryText({"numbers.lvl", "full.lvl", "hole.lvl"})), "");

    game.levels.selectedLevel = 0;
    ASSERT_TRUE(buildWorld(game));
    for (int t = 20; t <= 255; ++t) {
        const int x = (t - 20) % 80, y = (t - 20) / 80 * 2;
        EXPECT_EQ(game.levels.tileMap[x][y], t);
        EXPECT_EQ(game.kit.getPixel(2 + (8 * x) / 320 + 2 * ((8 * y) / 200), (8 * x) % 320 + 1, (8 * y) % 200 + 1), 99) << t;
        EXPECT_EQ(game.kit.getPixel(6, 80 + 2 * x, 98 + 2 * y), 7) << t;
    }
    // No empty cell: refused, and nothing changes.
    const TileMap before = game.levels.tileMap;
    game.levels.selectedLevel = 1;
    EXPECT_FALSE(buildWorld(game));
    EXPECT_EQ(game.levels.tileMap, before);
    // One empty cell is enough: both helicopters and the goal start on it.
    game.levels.selectedLevel = 2;
    ASSERT_TRUE(buildWorld(game));
    for (const Player& p : game.match.players) {
        EXPECT_EQ(p.x10 / 80, 79);
        EXPECT_EQ(p.y10 / 80, 49);
    }
    EXPECT_EQ(game.match.goalX / 8, 79);
}

}  // namespace
}  // namespace rvx::test
