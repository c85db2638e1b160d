// Start-up, the title screen, and the way from the menu into play and back, through the program.
#include <gtest/gtest.h>

#include "support/fixture_data.h"
#include "support/state_json.h"

namespace rvx::test {
namespace {

// Runs the program headless on small scripts and checks exit codes, error texts, screen dumps and
// JSON state captures. SetUp writes a complete data set with one level into a scratch directory; a
// test may then replace or remove a file there before it calls run, which writes the script and
// starts the program. The captures land in the same directory, where file reads them back, so they
// are valid only after run has returned.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory carries the running test's name, so tests that replace or delete data
        // files cannot disturb one another.
        dir = scratchDir(std::string("startup-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        grid = walledGrid();
        grid[bloxIndex(10, 5)] = 2;  // a cell the overview must show
        writeDataSet(dir, {{"arena.lvl", levelFile({chunk("NAME", text("Arena")), chunk("BLOX", bloxBytes(grid)),
                                                    chunk("FEND", {})})}});
    }
    // Each call overwrites script.txt but leaves earlier captures in place, so a test that runs
    // twice under one capture name must delete it or check the exit code first.
    ProgramRun run(const std::string& script) {
        writeFile(dir / "script.txt", script);
        return runRotorvex({"--headless", "--data", ".", "--script", "script.txt"}, dir);
    }
    std::string file(const std::string& name) { return readFile(dir / name); }

    std::filesystem::path dir;
    // Kept after SetUp so that a test can look up the cells in which the program placed the
    // players.
    BloxGrid grid;
};

TEST_F(StartUp, TitleShowsThePictureInItsOwnPalette) {
    IndexedImage title = patternPicture(0, 256);
    writeBytes(dir / "rvx.bmp", Bytes(encodeBmp(title)));
    ProgramRun r = run("until title\ndump title.bin\nstate title.json\nend\n");
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    std::string dump = file("title.bin");
    // 320 x 200 pixels of one byte each, 64000 in all, followed by 256 palette entries of three
    // bytes, 768.
    ASSERT_EQ(dump.size(), 64768u);
    for (int i : {0, 1, 319, 320, 12345, 63999}) {
        // The cast is needed because char may be signed: a pixel of 200 would otherwise compare as
        // -56. The indices include both sides of the first row break, 319 and 320, and the last
        // pixel, so a wrong row order or width shows.
        EXPECT_EQ(static_cast<std::uint8_t>(dump[i]), title.pixels[i]) << i;
    }
    // Dumped palette components are the picture's 8-bit values divided by 4, so 255 becomes 63.
    for (int i : {0, 3, 100, 767}) EXPECT_EQ(static_cast<std::uint8_t>(dump[64000 + i]), title.palette[i] / 4) << i;
    EXPECT_EQ(jsonNumber(file("title.json"), "pass"), 0);
}

TEST_F(StartUp, EnterHeldBeforeOrPressedAfterTheFadeReachesTheMenu) {
    for (const char* script : {"down enter\nwait 3\nup enter\nuntil menu\nstate s.json\nend\n",
                               "wait 10\npress enter\nuntil menu\nstate s.json\nend\n"}) {
        // Without this the second script could pass on the capture left by the first.
        std::filesystem::remove(dir / "s.json");
        ProgramRun r = run(script);
        ASSERT_EQ(r.exitCode, 0) << r.errorText;
        EXPECT_NE(file("s.json").find("\"scene\":\"menu\""), std::string::npos) << script;
    }
    // Without a release the title waits on.
    writeFile(dir / "script.txt", "down enter\nuntil menu\n");
    EXPECT_EQ(runRotorvex({"--headless", "--data", ".", "--script", "script.txt", "--max-passes", "300"}, dir).exitCode, 3);
}

TEST_F(StartUp, NewGameBuildsTheLevelAndEscapeComesBackWithTheMatchIntact) {
    ProgramRun r = run(
        "until title\npress enter\n"
        "until menu\nwait 1\npress enter\n"  // New Game
        "until play\nwait 3\nstate play.json\ndump play.bin\n"
        "press esc\nuntil menu\nstate menu.json\nwait 1\n"
        "press enter\n"  // the highlight is on Return to game now
        "until play\nstate resumed.json\nend\n");
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    std::string play = file("play.json");
    EXPECT_NE(play.find("\"levels\":[{\"name\":\"Arena\",\"fileName\":\"arena.lvl\"}]"), std::string::npos);
    EXPECT_EQ(jsonNumber(play, "lastAmmoSlot"), 31);
    for (int p = 0; p < 2; ++p) {
        // x10 and y10 count tenths of a pixel. No key is down during the three passes waited, so
        // both players are still exactly on their homes.
        long x10 = playerField(play, p, "x10"), y10 = playerField(play, p, "y10");
        EXPECT_EQ(playerField(play, p, "energy"), 72);
        EXPECT_EQ(x10 % 10, 0);
        EXPECT_EQ(y10 % 10, 0);
        // A cell is 8 pixels, 80 tenths, wide and high: x10 = 4070 is pixel 407, in column 50. The
        // home must lie in a cell that is 0 in the level.
        EXPECT_EQ(grid[bloxIndex(static_cast<int>(x10 / 80), static_cast<int>(y10 / 80))], 0);
        EXPECT_EQ(playerField(play, p, "homeX") * 10, x10);
        EXPECT_EQ(playerField(play, p, "homeY") * 10, y10);
    }
    // The play screen's background: the overview with a dot for cell (10, 5).
    std::string dump = file("play.bin");
    ASSERT_EQ(dump.size(), 64768u);
    auto at = [&](int x, int y) { return static_cast<int>(static_cast<std::uint8_t>(dump[y * 320 + x])); };
    EXPECT_EQ(at(100, 108), 7);
    EXPECT_EQ(at(101, 110), 8);
    EXPECT_EQ(at(120, 150), 0);
    EXPECT_EQ(at(79, 97), 15);

    std::string menu = file("menu.json");
    EXPECT_EQ(jsonNumber(menu, "menuCursor"), 1);
    // Cuts the text from the players key up to goalX, so one string comparison covers everything
    // stored for both players. It relies on goalX following the players in the capture; the goal
    // itself is compared separately below.
    auto players = [](const std::string& s) { return s.substr(s.find("\"players\":"), s.find("\"goalX\"") - s.find("\"players\":")); };
    EXPECT_EQ(players(menu), players(play));
    std::string resumed = file("resumed.json");
    EXPECT_EQ(jsonNumber(resumed, "menuResult"), 1);
    EXPECT_EQ(players(resumed), players(play));
    EXPECT_EQ(jsonNumber(resumed, "goalX"), jsonNumber(play, "goalX"));
}

TEST_F(StartUp, ReturnToGameBeforeAnyMatchPlaysOnTheStartUpState) {
    ProgramRun r = run("until title\npress enter\nuntil menu\nwait 1\npress down\nwait 2\npress enter\n"
                       "until play\nstate play.json\nend\n");
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    std::string play = file("play.json");
    // No match has been started, so positions, homes and energy are all still zero, unlike the 72
    // energy a new match gives.
    for (int p = 0; p < 2; ++p) {
        for (const char* key : {"x10", "y10", "energy", "homeX", "homeY"}) EXPECT_EQ(playerField(play, p, key), 0) << key;
    }
    // Grown to the shares of maxAmmo 15 as on any resume, so that both players' shots fly.
    EXPECT_EQ(jsonNumber(play, "lastAmmoSlot"), 31);
    EXPECT_EQ(jsonNumber(play, "goalX"), 0);
}

TEST_F(StartUp, LevelWithoutAnEmptyCellIsRefusedUntilEnterThenTheMenuReturns) {
    BloxGrid full;
    full.fill(1);
    // Replaces the level under its existing file name, so the level directory written by SetUp
    // still finds it.
    writeBytes(dir / "arena.lvl", levelFile({chunk("BLOX", bloxBytes(full)), chunk("FEND", {})}));
    ProgramRun r = run("until title\npress enter\nuntil menu\nwait 1\npress enter\n"
                       "until notice\nwait 1\ndump notice.bin\npress enter\nuntil menu\nstate menu.json\nend\n");
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    std::string notice = file("notice.bin");
    // Looks for colour 12 anywhere in pixel rows 88 to 95, eight rows of 320 bytes, without
    // depending on the notice's wording or column.
    EXPECT_NE(notice.substr(88 * 320, 8 * 320).find('\x0c'), std::string::npos);
    std::string menu = file("menu.json");
    // Energy still at 0 shows that the refused level started no match.
    EXPECT_EQ(playerField(menu, 0, "energy"), 0);
}

TEST_F(StartUp, SettingsAreReadAndBadSettingsFilesStopTheProgram) {
    ProgramRun ok = run("until title\nstate s.json\nend\n");
    ASSERT_EQ(ok.exitCode, 0) << ok.errorText;
    EXPECT_NE(file("s.json").find("\"settings\":{\"collisionDamage\":1,\"noiseEffect\":0,\"waitVBlank\":0,"
                                  "\"vblankCount\":1,\"maxAmmo\":15}"), std::string::npos) << file("s.json");

    // The first line differs from the expected header only in case. Every value in the file is 1,
    // so the zeros below show that none was taken, and the program still starts normally.
    writeFile(dir / "zarvo.ini", "zarvosettings\r\n 1\r\n 1\r\n 1\r\n 1\r\n 1\r\n");
    ASSERT_EQ(run("until title\nstate s.json\nend\n").exitCode, 0);
    EXPECT_NE(file("s.json").find("\"settings\":{\"collisionDamage\":0,\"noiseEffect\":0,\"waitVBlank\":0,"
                                  "\"vblankCount\":0,\"maxAmmo\":0}"), std::string::npos);

    struct Case {
        const char* settings;  // nullptr: missing
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "rotorvex: File not found: zarvo.ini\n"},
        {"ZarvoSettings\r\n 1\r\n 0\r\n 1\r\n", "rotorvex: Input past end of file: zarvo.ini\n"},
    };
    for (const Case& c : cases) {
        // Removed for each case, so that the null entry really runs without the file.
        std::filesystem::remove(dir / "zarvo.ini");
        if (c.settings) writeFile(dir / "zarvo.ini", c.settings);
        ProgramRun r = run("until title\nend\n");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.errorText, c.message);
    }
}

TEST_F(StartUp, MissingLevelDirectoryStopsTheProgram) {
    std::filesystem::remove(dir / "zarlevel.dat");
    ProgramRun r = run("until title\nend\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.errorText, "rotorvex: File not found: zarlevel.dat\n");
}

}  // namespace
}  // namespace rvx::test
