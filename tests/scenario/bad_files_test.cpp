// Bad files through the real program: the message and exit code of each file that stops it, the
// longest level name on the level selection, and scripts it cannot use.
#include <gtest/gtest.h>

#include <optional>

#include "kit/kit.h"
#include "support/null_platform.h"
#include "support/fixture_data.h"
#include "support/state_json.h"

namespace rvx::test {
namespace {

// Gives each test a folder with a small working data set, which the test then spoils in one place,
// and runs the real program there to compare its exit code and error text.
class BadFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the folder's name, so the tests of this fixture do
        // not write into each other's files.
        dir = scratchDir(std::string("bad-files-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        writeDataSet(dir, {{"arena.lvl", levelFile({chunk("NAME", text("Arena")), chunk("BLOX", bloxBytes(walledGrid())),
                                                    chunk("FEND", {})})}});
    }
    // Writes the script afresh on every call. The paths are relative, so the program has to run
    // with dir as its working folder; the pass limit bounds a script whose "until" is never met.
    ProgramRun run(const std::string& script) {
        writeFile(dir / "script.txt", script);
        return runRotorvex({"--headless", "--data", ".", "--script", "script.txt", "--max-passes", "5000"}, dir);
    }
    std::filesystem::path dir;
};

TEST_F(BadFiles, EachFileThatStopsTheProgramSaysWhichAndWhy) {
    struct Case {
        const char* file;
        std::optional<std::string> contents;  // nothing: missing; "/": a folder by that name
        const char* message;
    };
    // A count of 40000 would be -25536 as a signed 16-bit number, yet it must end in running out
    // of input like any count too large for the file, not in "No level listed" as -1 does.
    const Case cases[] = {
        {"zarvo.ini", std::nullopt, "File not found"},
        {"zarvo.ini", "/", "File not found"},
        {"zarvo.ini", "", "Input past end of file"},
        {"zarvo.ini", "ZarvoSettings\r\n 1\r\n 0\r\n 1\r\n 2\r\n", "Input past end of file"},
        {"zarlevel.dat", std::nullopt, "File not found"},
        {"zarlevel.dat", "/", "File not found"},
        {"zarlevel.dat", "", "Input past end of file"},
        {"zarlevel.dat", "ZarvoLevels\r\n 1\r\narena.lvl\r\n", "Input past end of file"},
        {"zarlevel.dat", "ZarvoLevels\r\n-1\r\narena.lvl\r\n", "No level listed"},
        {"zarlevel.dat", "ZarvoLevels\r\n 40000\r\narena.lvl\r\n", "Input past end of file"},
    };
    // Taken before the first case spoils anything, so that each case can put both files back and
    // the next one fails through its own file alone.
    const std::string settings = readFile(dir / "zarvo.ini"), directory = readFile(dir / "zarlevel.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.contents ? "\"" + *c.contents + "\"" : "missing"));
        std::filesystem::remove_all(dir / c.file);
        // A missing file is an empty optional, which equals no string, so it passes both branches
        // and nothing is created.
        if (c.contents == "/") {
            std::filesystem::create_directory(dir / c.file);
        } else if (c.contents) {
            writeFile(dir / c.file, *c.contents);
        }
        const ProgramRun r = run("until menu\nend\n");
        EXPECT_EQ(r.exitCode, 1);
        // The whole error text is compared, so a second message or a different file name fails
        // too.
        EXPECT_EQ(r.errorText, std::string("rotorvex: ") + c.message + ": " + c.file + "\n");
        // The case may have left a folder by this name, which has to go before a file can be
        // written there.
        std::filesystem::remove_all(dir / c.file);
        writeFile(dir / "zarvo.ini", settings);
        writeFile(dir / "zarlevel.dat", directory);
    }
}

TEST_F(BadFiles, TheLongestNameStartsMidScreenWhereTheSixteenBitCentringWrapsRound) {
    // 32,767 letters are 262,136 pixels wide: 320 less that, as a 16-bit value, is 328, so the
    // centred text starts at 164 and runs off the right edge. One letter over 40 starts beyond it.
    const std::string longest(32767, 'W');
    writeBytes(dir / "long.lvl", levelFile({chunk("NAME", text(longest)), chunk("BLOX", bloxBytes(walledGrid()))}));
    writeBytes(dir / "wide.lvl", levelFile({chunk("NAME", text(std::string(41, 'W'))), chunk("BLOX", bloxBytes(walledGrid()))}));
    writeFile(dir / "zarlevel.dat", directoryText({"long.lvl", "wide.lvl", "arena.lvl"}));
    // Goes down to the level selection, captures it with the long name listed first, then returns
    // to the menu and climbs three entries to start the match. The waits between presses let the
    // menu see each one as new.
    const ProgramRun r = run("until title\npress enter\nuntil menu\nwait 1\npress down\nwait 2\npress down\nwait 2\n"
                             "press down\nwait 2\npress enter\nuntil levels\nwait 2\ndump levels.bin\nstate levels.json\n"
                             "press enter\nwait 4\npress up\nwait 2\npress up\nwait 2\npress up\nwait 2\npress enter\n"
                             "until play\nwait 5\nstate play.json\nend\n");
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    const std::string dump = readFile(dir / "levels.bin");
    ASSERT_EQ(dump.size(), 64768u);
    NullPlatform platform;
    Kit reference(platform);
    // The expected picture is drawn by the program's own text printing on a blank screen, each
    // name in its own row of eight lines: 16 to 23 for the long one, 24 to 31 for the wide one.
    reference.printText(0, longest, -32768, 16, 10);
    reference.printText(0, std::string(41, 'W'), -32768, 24, 2);
    bool leftOf164 = false, from164 = false, wideShown = false;
    for (int y = 16; y < 32; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int want = reference.getPixel(0, x, y);
            // The reference holds the two names and nothing else, so an unset pixel there says
            // nothing about the rest of the selection screen.
            if (want == 0) continue;
            // The dump starts with one byte per pixel, row after row: x 164, y 16 is byte 16 * 320
            // + 164 = 5284. The cast keeps colours above 127 from turning negative where char is
            // signed.
            EXPECT_EQ(static_cast<std::uint8_t>(dump[static_cast<std::size_t>(y * 320 + x)]), want) << x << ", " << y;
            (y >= 24 ? wideShown : x < 164 ? leftOf164 : from164) = true;
        }
    }
    EXPECT_TRUE(from164);
    EXPECT_FALSE(leftOf164);
    EXPECT_FALSE(wideShown);
    // The state capture holds the whole name, and the level it names is played.
    EXPECT_NE(readFile(dir / "levels.json").find(longest), std::string::npos);
    // The directory lists long.lvl first, so level 0 is the one with the longest name.
    EXPECT_EQ(jsonNumber(readFile(dir / "play.json"), "selectedLevel"), 0);
    EXPECT_EQ(jsonNumber(readFile(dir / "play.json"), "energy"), 72);
}

TEST_F(BadFiles, AScriptThatCannotBeReadOrParsedEndsTheRunBeforeItStarts) {
    struct Case {
        std::optional<std::string> script;  // nothing: no such file
        std::string message;
    };
    // The strings with a zero byte inside are built with their lengths, 19 and 54, because a plain
    // literal would end at that byte. A count too large for its type is refused with the same
    // words as one that is no number.
    const Case cases[] = {
        {std::nullopt, "rotorvex: cannot read the script script.txt\n"},
        {"until menu\nwait 3\npress\n", "rotorvex: script.txt: line 3: 'press' takes one argument\n"},
        {"until menu\r\nwait 99999999999999999999\r\n", "rotorvex: script.txt: line 2: wait needs a count of 0 or more, not '99999999999999999999'\n"},
        {std::string("until menu\nwa\0it 1\n", 19), std::string("rotorvex: script.txt: line 2: unknown command 'wa\0it'\n", 54)},
        {"\xff\xfe\x00\x01", "rotorvex: script.txt: line 1: unknown command '\xff\xfe'\n"},
        {"press a b\n", "rotorvex: script.txt: line 1: 'press' takes one argument\n"},
        {"clock -5\n", "rotorvex: script.txt: line 1: clock needs seconds since midnight, not '-5'\n"},
        {"until title\ndown 300\n", "rotorvex: script.txt: line 2: unknown key '300'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script ? *c.script : "no script");
        // Clears the script of the case before, so that the case without one really finds no file.
        std::filesystem::remove(dir / "script.txt");
        if (c.script) writeFile(dir / "script.txt", *c.script);
        // The fixture's run() would write script.txt every time, and the first case needs it
        // absent. A script that cannot be used exits with 3, where a bad data file exits with 1.
        const ProgramRun r = runRotorvex({"--headless", "--data", ".", "--script", "script.txt"}, dir);
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_EQ(r.errorText, c.message);
    }
    // A folder opens as an empty stream, which must not pass for a script that has run out.
    std::filesystem::create_directories(dir / "scripts");
    const ProgramRun folder = runRotorvex({"--headless", "--data", ".", "--script", "scripts"}, dir);
    EXPECT_EQ(folder.exitCode, 3);
    EXPECT_EQ(folder.errorText, "rotorvex: cannot read the script scripts\n");
}

}  // namespace
}  // namespace rvx::test
