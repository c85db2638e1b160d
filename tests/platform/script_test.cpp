/*
 * Checks the language of headless scripts and the key state they drive, without starting the
 * program. Script text goes through parseScript, which gives a list of commands or an error naming
 * the line; ScriptPlayer then runs such a list against a KeyTable, one call per pass. The key
 * tests work on KeyTable directly: it shows which keys are held, collects typed characters while
 * asked to, and lets a computer player cover people's keys until they are given back. Each test
 * builds its own objects, so none depends on another.
 */
#include "platform/headless/script.h"
#include "platform/script_player.h"

#include <gtest/gtest.h>

#include <vector>

namespace rvx {
namespace {

TEST(Script, ParsesEveryCommandWithCommentsAndBlankLines) {
    ScriptParse parse = parseScript(
        "# a comment line\n"
        "until menu\n"
        "\n"
        "wait 3   # trailing comment\r\n"
        "down lshift\n"
        "up 42\n"
        "press enter\n"
        "clock 3600.5\n"
        "shot a.png\n"
        "dump b.bin\n"
        "state c.json\n"
        "console d.txt\n"
        "end\n");
    ASSERT_TRUE(parse.ok()) << parse.error;
    ASSERT_EQ(parse.commands.size(), 11u);
    EXPECT_EQ(parse.commands[0].op, ScriptOp::until);
    EXPECT_EQ(parse.commands[0].scene, Scene::menu);
    EXPECT_EQ(parse.commands[1].count, 3);
    EXPECT_EQ(parse.commands[1].line, 4);
    // A key can be given by name or by scancode, so "lshift" and "42" must come out the same.
    EXPECT_EQ(parse.commands[2].key, 42);
    EXPECT_EQ(parse.commands[3].key, 42);
    EXPECT_EQ(parse.commands[4].key, 28);
    EXPECT_DOUBLE_EQ(parse.commands[5].seconds, 3600.5);
    EXPECT_EQ(parse.commands[8].file, "c.json");
    EXPECT_EQ(parse.commands[10].op, ScriptOp::end);
}

TEST(Script, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"wait 1\njump 3\n", "line 2: unknown command 'jump'"},
        {"wait -1\n", "line 1: wait needs a count of 0 or more, not '-1'"},
        {"wait x\n", "line 1: wait needs a count of 0 or more, not 'x'"},
        {"\n\npress banana\n", "line 3: unknown key 'banana'"},
        {"down 128\n", "line 1: unknown key '128'"},
        {"until lobby\n", "line 1: unknown scene 'lobby'"},
        {"shot\n", "line 1: 'shot' takes one argument"},
        {"end now\n", "line 1: 'end' takes no argument"},
        {"clock noon\n", "line 1: clock needs seconds since midnight, not 'noon'"},
    };
    for (const Case& c : cases) {
        ScriptParse parse = parseScript(c.text);
        EXPECT_EQ(parse.error, c.error) << c.text;
    }
}

// "wait 0" is a count like any other: it lets no pass go by, so what follows runs in the same pass.
TEST(Script, WaitZeroGoesOnInTheSamePass) {
    // Pass 0 runs through both zero waits and stops at "wait 1" with A down. Pass 1 releases A,
    // and the last "wait 0" holds nothing up, so the script runs out in that same pass.
    ScriptParse parse = parseScript("wait 0\ndown a\nwait 0\nwait 1\nup a\nwait 0\n");
    ASSERT_TRUE(parse.ok()) << parse.error;
    EXPECT_EQ(parse.commands[0].count, 0);
    ScriptPlayer player(ScriptSetup{parse.commands, "script.txt", ".", nullptr, nullptr});
    KeyTable keys;
    const ShownScreen screen;
    const auto noClock = [](double) {};
    EXPECT_EQ(player.run(0, Scene::menu, keys, screen, noClock), ScriptPlayer::Outcome::waiting);
    EXPECT_TRUE(keys.held[scancode::a]);
    EXPECT_EQ(player.run(1, Scene::menu, keys, screen, noClock), ScriptPlayer::Outcome::ranOut);
    EXPECT_FALSE(keys.held[scancode::a]);
}

TEST(Keys, NamesAndScancodesAgree) {
    for (const char* name : {"esc", "enter", "tab", "space", "lshift", "rshift", "up", "down", "left", "right",
                             "f1", "f10", "f12", "a", "z", "0", "9"}) {
        auto code = scancodeFromName(name);
        ASSERT_TRUE(code) << name;
        EXPECT_EQ(nameOfScancode(*code), name);
    }
    EXPECT_EQ(*scancodeFromName("esc"), 1);
    EXPECT_EQ(*scancodeFromName("a"), 30);
    EXPECT_EQ(*scancodeFromName("up"), 72);
    EXPECT_EQ(*scancodeFromName("f10"), 68);
    // A number without a key name of its own stands for the scancode itself, and is also what
    // nameOfScancode gives back.
    EXPECT_EQ(*scancodeFromName("99"), 99);
    EXPECT_EQ(nameOfScancode(99), "99");
}

TEST(Keys, TypedCharactersOnlyWhileCollectingAndOnlyOnTheWayDown) {
    KeyTable keys;
    keys.set(28, true);
    // Enter must be up again before collecting starts, or the next press would count as still held
    // and type nothing.
    keys.set(28, false);
    EXPECT_TRUE(keys.typed.empty());
    keys.collectTyped = true;
    keys.set(28, true);
    keys.set(28, true);  // still held: no second character
    keys.set(30, true);
    keys.set(42, true);  // shift types nothing
    ASSERT_EQ(keys.typed.size(), 2u);
    EXPECT_EQ(keys.typed[0], 13);
    EXPECT_EQ(keys.typed[1], 'a');
}

// A computer player's keys hide what people do with them until it gives them back.
TEST(Keys, KeysTakenOverShowTheComputersHoldsThenThePeoplesAgain) {
    KeyTable keys;
    keys.set(scancode::enter, true);
    keys.takeOver(scancode::enter, false);
    keys.takeOver(scancode::tab, true);
    EXPECT_FALSE(keys.held[scancode::enter]);
    EXPECT_TRUE(keys.held[scancode::tab]);
    keys.set(scancode::enter, false);
    keys.set(scancode::tab, true);
    keys.set(scancode::tab, false);
    keys.set(scancode::a, true);  // a key not taken over is the people's at once
    EXPECT_FALSE(keys.held[scancode::enter]);
    EXPECT_TRUE(keys.held[scancode::tab]);
    EXPECT_TRUE(keys.held[scancode::a]);
    // Pressed while the computer still covers Enter: it stays hidden now, but giveBack must show
    // this latest state and not the one from before the takeover.
    keys.set(scancode::enter, true);
    keys.giveBack();
    EXPECT_TRUE(keys.held[scancode::enter]);
    EXPECT_FALSE(keys.held[scancode::tab]);
    keys.set(scancode::enter, false);
    EXPECT_FALSE(keys.held[scancode::enter]);  // given back for good

    // Characters follow what people type, never the computer's holds.
    keys.collectTyped = true;
    // People have held A since the presses above, while Enter is up for them. The computer now
    // shows the opposite of both, so judging a new press by the shown state would type 'a' and
    // miss Enter's 13.
    keys.takeOver(scancode::a, false);
    keys.takeOver(scancode::enter, true);
    keys.set(scancode::a, true);  // still held by people since before: no new character
    keys.set(scancode::enter, true);
    EXPECT_EQ(std::vector<int>(keys.typed.begin(), keys.typed.end()), std::vector<int>{13});
}

}  // namespace
}  // namespace rvx
