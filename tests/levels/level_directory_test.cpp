// The level directory and level files as the game reads them at start-up and for a new game.
#include "levels/level_directory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/null_platform.h"
#include "platform/errors.h"
#include "support/fixture_data.h"

namespace rvx::test {
namespace {

// Runs the directory reader and the grid loader on real files in a scratch directory. The tests
// write zarlevel.dat and the level files it lists, call readLevelDirectory, and then look at
// game.levels or at the warning's pixels on layer 0. loadLevelTiles picks a level by its index in
// that directory, so the directory has to be read first. The game object is new for each test but
// keeps its state within one, which the tile test relies on.
class LevelDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory is named after the running test, so the tests do not share their files.
        // The reader is given bare file names, hence the change of working directory.
        dir = scratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(::chdir(dir.c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(::chdir(RVX_TEST_SCRATCH), 0); }

    // Pixels of colour 12 in the top text row of the screen: the warning.
    int warningPixels() const {
        int count = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 320; ++x) count += game.kit.getPixel(0, x, y) == 12;
        }
        return count;
    }

    std::filesystem::path dir;
    NullPlatform platform;
    Game game{platform};
};

TEST_F(LevelDirectoryTest, ReadsEveryNameWithTheChunkRulesOfLevelFiles) {
    BloxGrid first{}, second{};
    first[53] = 7;
    second[53] = 9;
    writeBytes("plain.lvl", levelFile({chunk("NAME", text("Caves")), chunk("BLOX", bloxBytes(first)), chunk("FEND", {})}));
    // The two NAME chunks join across the unknown chunk between them; the space in "Two Names" is
    // the last byte of the first piece.
    writeBytes("joined.lvl", levelFile({chunk("NAME", text("Two ")), chunk("XTRA", text("skip me")),
                                        chunk("NAME", text("Names")), chunk("FEND", {})}));
    // Tags are compared with their case, so "name" adds nothing, and the end of the file ends the
    // scan in place of FEND.
    writeBytes("nofend.lvl", levelFile({chunk("name", text("wrong case")), chunk("NAME", text("No end"))}));
    // Twenty bytes do not even fill the 32-byte header; what is missing reads as 0 and the level
    // simply has no name.
    writeBytes("short.lvl", Bytes(20, 0));
    writeFile("zarlevel.dat", directoryText({"plain.lvl", "joined.lvl", "nofend.lvl", "short.lvl", "missing.lvl"}));

    readLevelDirectory(game);
    // The count in the file is the index of the last level, not the number of levels: five names
    // give 4.
    ASSERT_EQ(game.levels.lastLevel, 4);
    ASSERT_EQ(game.levels.directory.size(), 5u);
    const char* names[] = {"Caves", "Two Names", "No end", "", ""};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(game.levels.directory[i].name, names[i]) << i;
    EXPECT_EQ(game.levels.directory[4].fileName, "missing.lvl");
    EXPECT_EQ(warningPixels(), 0);
}

TEST_F(LevelDirectoryTest, MarkerInTheWrongCaseWarnsAndStillLoadsEveryLevel) {
    writeBytes("a.lvl", levelFile({chunk("NAME", text("Alpha")), chunk("FEND", {})}));
    writeBytes("b.lvl", levelFile({chunk("NAME", text("Beta")), chunk("FEND", {})}));
    writeFile("zarlevel.dat", directoryText({"a.lvl", "b.lvl"}, "zarvolevels"));
    readLevelDirectory(game);
    EXPECT_GT(warningPixels(), 0);
    ASSERT_EQ(game.levels.directory.size(), 2u);
    EXPECT_EQ(game.levels.directory[1].name, "Beta");
}

TEST_F(LevelDirectoryTest, LastLevelZeroListsOneLevel) {
    writeBytes("only.lvl", levelFile({chunk("NAME", text("Only")), chunk("FEND", {})}));
    // A last index of 0 means one name is read; the second name stays unread.
    writeFile("zarlevel.dat", "ZarvoLevels\r\n 0\r\nonly.lvl\r\nignored.lvl\r\n");
    readLevelDirectory(game);
    ASSERT_EQ(game.levels.directory.size(), 1u);
    EXPECT_EQ(game.levels.directory[0].name, "Only");
}

TEST_F(LevelDirectoryTest, BadDirectoriesStopTheProgram) {
    struct Case {
        const char* contents;  // nullptr: no file at all
        const char* message;
    };
    // A count of 2 calls for the names 0, 1 and 2, so two names are one too few. A count of -1 is
    // refused before any name is asked for, which is why its message is not the one about the end
    // of the file.
    const Case cases[] = {
        {nullptr, "File not found"},
        {"", "Input past end of file"},
        {"ZarvoLevels\r\n", "Input past end of file"},
        {"ZarvoLevels\r\n 2\r\na.lvl\r\nb.lvl\r\n", "Input past end of file"},
        {"ZarvoLevels\r\n-1\r\n", "No level listed"},
    };
    for (const Case& c : cases) {
        // Removes what the previous case wrote, so that the nullptr case has no file wherever it
        // stands in the table.
        std::filesystem::remove("zarlevel.dat");
        if (c.contents) writeFile("zarlevel.dat", c.contents);
        try {
            readLevelDirectory(game);
            // Reached only if the read returned without throwing.
            ADD_FAILURE() << "no fatal error for " << (c.contents ? c.contents : "(missing)");
        } catch (const FatalError& error) {
            EXPECT_EQ(error.message, c.message);
            EXPECT_EQ(error.file, "zarlevel.dat");
        }
    }
}

TEST_F(LevelDirectoryTest, TilesComeFromTheLastGridChunkAndStayWithoutOne) {
    BloxGrid first{}, second{};
    first[53] = 7;   // x = 1, y = 3
    // Marks a cell that the second grid leaves at 0. Entry 0 must then show 0 there, which proves
    // that the last grid replaces the earlier one whole and is not merged into it.
    first[0] = 3;
    second[53] = 9;
    writeBytes("two.lvl", levelFile({chunk("BLOX", bloxBytes(first)), chunk("BLOX", bloxBytes(second)), chunk("FEND", {})}));
    writeBytes("one.lvl", levelFile({chunk("BLOX", bloxBytes(first))}));
    writeBytes("none.lvl", levelFile({chunk("NAME", text("No grid")), chunk("FEND", {})}));
    // A grid chunk whose length field lies is still read for 4,000 bytes; the file ends early.
    Bytes cut = levelFile({chunk("BLOX", Bytes(60, 5), 4000)});
    writeBytes("cut.lvl", cut);
    writeFile("zarlevel.dat", directoryText({"two.lvl", "one.lvl", "none.lvl", "missing.lvl", "cut.lvl"}));
    readLevelDirectory(game);

    loadLevelTiles(game, 0);
    EXPECT_EQ(game.levels.tileMap[1][3], 9);
    EXPECT_EQ(game.levels.tileMap[0][0], 0);
    loadLevelTiles(game, 1);
    EXPECT_EQ(game.levels.tileMap[1][3], 7);
    EXPECT_EQ(game.levels.tileMap[0][0], 3);
    // Entry 2 has no grid and entry 3 has no file. Both loads must leave the map alone, so the 7
    // checked next is still the one from entry 1; the order of these calls matters.
    loadLevelTiles(game, 2);
    loadLevelTiles(game, 3);
    EXPECT_EQ(game.levels.tileMap[1][3], 7);  // as the last level left it
    loadLevelTiles(game, 4);
    EXPECT_EQ(game.levels.tileMap[1][9], 5);  // byte 59
    EXPECT_EQ(game.levels.tileMap[1][10], 0);  // past the end of the file
}

}  // namespace
}  // namespace rvx::test
