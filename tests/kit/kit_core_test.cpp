// The kit's waits, passes and console driven by a real headless platform and its script language.
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "platform/errors.h"
#include "platform/headless/headless_platform.h"

namespace rvx {
namespace {

HeadlessOptions scripted(const char* text) {
    ScriptParse parse = parseScript(text);
    EXPECT_TRUE(parse.ok()) << parse.error;
    HeadlessOptions options;
    options.script = parse.commands;
    options.scriptName = "test";
    return options;
}

TEST(KitCore, WaitRetraceSleepsToTheNthNextRetraceOnAFixedGrid) {
    HeadlessPlatform platform(scripted(""));
    Kit kit(platform);
    kit.waitRetrace(0);
    kit.waitRetrace(-3);
    EXPECT_EQ(platform.now(), 0.0);
    kit.waitRetrace(1);
    EXPECT_NEAR(platform.now(), 1 / RetraceHz, 1e-12);
    kit.waitRetrace(3);
    EXPECT_NEAR(platform.now(), 4 / RetraceHz, 1e-12);
    platform.sleepUntil(platform.now() + 0.4 / RetraceHz);  // work inside a frame
    kit.waitRetrace(1);
    EXPECT_NEAR(platform.now(), 5 / RetraceHz, 1e-12);
    EXPECT_NEAR(platform.timeOfDay(), 5 / RetraceHz, 1e-12);
}

// How many passes waitKey takes, for a script that runs from its first pass.
long passesOfWaitKey(const char* script, bool installed = true) {
    HeadlessPlatform platform(scripted(script));
    Kit kit(platform);
    if (installed) kit.installKeyboard();
    kit.waitKey(scancode::enter, Scene::title);
    return platform.passIndex() + 1;
}

TEST(KitCore, WaitKeyNeedsAPressAndARelease) {
    EXPECT_EQ(passesOfWaitKey("wait 5\npress enter\nwait 100\n"), 7);  // seen at pass 5, gone at 6
    EXPECT_EQ(passesOfWaitKey("down enter\nwait 3\nup enter\nwait 100\n"), 4);  // held from the start
    EXPECT_EQ(passesOfWaitKey("press a\nwait 2\npress enter\nwait 100\n"), 4);  // other keys do not count
    EXPECT_EQ(passesOfWaitKey("wait 100\n", false), 0);  // no keyboard handler yet: returns at once
}

TEST(KitCore, ScriptThatRunsOutEndsTheProgramWithExitCodeZero) {
    HeadlessPlatform platform(scripted("wait 2\n"));
    Kit kit(platform);
    kit.installKeyboard();
    try {
        kit.waitKey(scancode::enter, Scene::title);
        FAIL() << "waitKey returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 0);
        EXPECT_EQ(platform.passIndex(), 2);
    }
}

TEST(KitCore, MaxPassesEndsWithExitCodeThreeNamingTheLine) {
    HeadlessOptions options = scripted("wait 1\nuntil menu\n");
    options.maxPasses = 10;
    HeadlessPlatform platform(options);
    Kit kit(platform);
    kit.installKeyboard();
    try {
        kit.waitKey(scancode::enter, Scene::title);
        FAIL() << "waitKey returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 3);
        EXPECT_NE(end.message.find("--max-passes 10"), std::string::npos) << end.message;
        EXPECT_NE(end.message.find("line 2"), std::string::npos) << end.message;
    }
}

TEST(KitCore, KeysFollowTheScriptAndNotBeforeTheKeyboardIsInstalled) {
    HeadlessPlatform platform(scripted("down a\nwait 1\npress s\nwait 1\nup a\nwait 5\n"));
    Kit kit(platform);
    kit.beginPass(Scene::play);
    EXPECT_EQ(kit.keyDown(scancode::a), 0);
    kit.installKeyboard();
    EXPECT_EQ(kit.keyDown(scancode::a), -1);
    kit.beginPass(Scene::play);
    EXPECT_EQ(kit.keyDown(scancode::a), -1);
    EXPECT_EQ(kit.keyDown(scancode::s), -1);
    kit.beginPass(Scene::play);
    EXPECT_EQ(kit.keyDown(scancode::a), 0);
    EXPECT_EQ(kit.keyDown(scancode::s), 0);
}

TEST(KitCore, ConsoleReadsOnlyKeysTypedAfterTheKitIsClosed) {
    HeadlessPlatform platform(scripted("down x\nwait 1\nup x\nwait 1\npress enter\nwait 1\npress b\nwait 5\n"));
    Kit kit(platform);
    kit.installKeyboard();
    kit.beginPass(Scene::menu);  // x goes down while the kit's handler is installed
    kit.kitClose();
    EXPECT_EQ(kit.keyDown(scancode::enter), 0);
    kit.beginPass(Scene::farewell);
    EXPECT_EQ(kit.consoleKey(), 0);
    kit.beginPass(Scene::farewell);
    EXPECT_EQ(kit.consoleKey(), 13);
    EXPECT_EQ(kit.consoleKey(), 0);
    kit.beginPass(Scene::farewell);
    EXPECT_EQ(kit.consoleKey(), 'b');
}

TEST(KitCore, ConsoleWritesWithColoursCursorAndBlink) {
    TextConsole console;
    console.clear();
    console.setColour(10);
    console.locate(3, 0);
    console.write("Hi\n");
    console.setColour(16 + 4);
    console.locate(1, 4);
    console.write("\x84");
    const TextScreen& screen = console.screen();
    EXPECT_EQ(screen.at(2, 0).character, 'H');
    EXPECT_EQ(screen.at(2, 1).attribute, 10);
    EXPECT_EQ(screen.at(0, 3).character, 0x84);
    EXPECT_EQ(screen.at(0, 3).attribute, 0x84);  // red, blinking
    EXPECT_EQ(screen.at(0, 0).attribute, 7);
    EXPECT_EQ(screen.cursorRow, 0);
    EXPECT_EQ(screen.cursorColumn, 4);
}

// The screen is 80 x 25: text running past the last column goes on at the start of the next row,
// a row or column past the screen's is held on its last one, and a new line from the last row
// moves everything up by one and leaves a blank row.
TEST(KitCore, ConsoleWrapsAtTheRowsEndScrollsAtTheBottomAndLocatesOnTheScreen) {
    TextConsole console;
    console.clear();
    console.locate(1, 79);
    console.write("abcd");
    const TextScreen& screen = console.screen();
    EXPECT_EQ(screen.at(0, 78).character, 'a');
    EXPECT_EQ(screen.at(0, 79).character, 'b');
    EXPECT_EQ(screen.at(1, 0).character, 'c');
    EXPECT_EQ(screen.at(1, 1).character, 'd');
    EXPECT_EQ(screen.cursorRow, 1);
    EXPECT_EQ(screen.cursorColumn, 2);

    console.locate(25, 1);
    console.write("e");
    EXPECT_EQ(screen.at(24, 0).character, 'e');
    console.locate(99, 99);
    console.write("f");
    EXPECT_EQ(screen.at(24, 79).character, 'f');
    EXPECT_EQ(screen.at(23, 79).character, ' ');

    console.write("\n");
    EXPECT_EQ(screen.cursorRow, 24);
    EXPECT_EQ(screen.cursorColumn, 0);
    EXPECT_EQ(screen.at(0, 0).character, 'c');
    EXPECT_EQ(screen.at(0, 1).character, 'd');
    EXPECT_EQ(screen.at(23, 0).character, 'e');
    EXPECT_EQ(screen.at(23, 79).character, 'f');
    for (int column = 0; column < 80; ++column) EXPECT_EQ(screen.at(24, column).character, ' ') << column;
}

TEST(KitCore, RandomStartsTheSameAndMixingTheSameTimeTwiceStillDiffers) {
    Random a, b;
    EXPECT_EQ(a.next(), b.next());
    a.mix(100.0);
    double first = a.next();
    a.mix(100.0);
    double second = a.next();
    EXPECT_NE(first, second);
    for (int i = 0; i < 1000; ++i) {
        double r = a.next();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

}  // namespace
}  // namespace rvx
