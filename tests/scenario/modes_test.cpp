// Shots, game modes and debug keys through the program, headless: a stream from a held Tab, the
// shares after the options changed maxAmmo mid-match, a mode changed in the menu and resumed, and
// the debug notice, switches and help screen.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "kit/kit.h"
#include "support/null_platform.h"
#include "support/fixture_data.h"
#include "support/state_json.h"

namespace rvx::test {
namespace {

// Plain pictures (writePlainMatchPictures): colour 15 on the play screen is the shots', the views'
// outlines and the HUD's.
class ModesScenario : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratchDir(std::string("modes-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        writePlainMatchPictures(dir);
    }
    ProgramRun run(const std::string& script) {
        writeDataSet(dir, {{"test.lvl", levelFile({chunk("NAME", text("Test")), chunk("BLOX", bloxBytes(BloxGrid{})), chunk("FEND", {})})}},
                     settings);
        writeFile(dir / "script.txt", script);
        return runRotorvex({"--headless", "--data", ".", "--script", "script.txt"}, dir);
    }
    std::string file(const std::string& name) { return readFile(dir / name); }
    long number(const std::string& state, const std::string& key, int occurrence = 0) {
        return jsonNumber(file(state), key, occurrence);
    }
    long field(const std::string& state, int player, const char* key) { return playerField(file(state), player, key); }
    // Slot i's field: the ammo array comes after "players", whose objects have none of these keys.
    long slot(const std::string& state, int i, const char* key) { return number(state, key, i); }
    int screenAt(const std::string& dump, int x, int y) {
        auto [at, fresh] = dumps.try_emplace(dump);
        if (fresh) at->second = file(dump);
        return static_cast<std::uint8_t>(at->second.at(static_cast<std::size_t>(y * 320 + x)));
    }

    std::filesystem::path dir;
    std::map<std::string, std::string> dumps;  // read once each
    std::string settings = settingsText(1, 0, 0, 1, 15);
};

// From the title into the first frame of a new match, with the game mode moved right n times.
std::string newMatch(int modeSteps = 0) {
    std::string script = "until title\npress enter\nuntil menu\nwait 1\n";
    for (int i = 0; i < modeSteps; ++i) script += "press right\nwait 2\n";
    return script + "press enter\nuntil play\n";
}

// Both helicopters into the world's top-left corner, (0, 0), at rest: up to the top, then left.
const char* const toTopLeft = "down w\ndown up\nwait 200\ndown a\ndown left\nwait 200\nup a\nup w\nup left\nup up\nwait 1\n";

// From the corner: player 2 down to (0, 40) and at rest again, then both turned right.
const char* const player2BelowBothFacingRight =
    "down down\nwait 10\nup down\ndown up\nwait 10\nup up\n"
    "down a\ndown d\ndown left\ndown right\nwait 1\nup a\nup d\nup left\nup right\n";

// From play to the options screen, key 5 pressed n times, and back into the match.
std::string raiseMaxAmmoBy(int presses) {
    std::string script = "press esc\nuntil menu\nwait 1\npress down\nwait 2\npress enter\nuntil options\nwait 2\n";
    for (int i = 0; i < presses; ++i) script += "press 5\nwait 2\n";
    return script + "press enter\nuntil menu\nwait 2\npress up\nwait 2\npress enter\nuntil play\n";
}

TEST_F(ModesScenario, AHeldTabFiresAStreamSevenPixelsApartIntoPlayer1sShare) {
    // Player 1 to (0, 40), facing right; player 2 stays in the corner.
    ProgramRun r = run(newMatch() + toTopLeft +
                       "down s\nwait 10\nup s\ndown w\nwait 10\nup w\ndown a\ndown d\nwait 1\nup a\nup d\n"
                       "state aimed.json\ndown tab\nwait 20\nstate stream.json\ndump stream.bin\nend\n");
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    ASSERT_EQ(field("aimed.json", 0, "px"), 0);
    ASSERT_EQ(field("aimed.json", 0, "py"), 40);
    ASSERT_EQ(field("aimed.json", 0, "facing"), 1);
    EXPECT_EQ(number("stream.json", "lastAmmoSlot"), 31);
    // maxAmmo 15: sixteen slots, one shot a frame from x = 7, each moved in the frame it was fired.
    for (int i = 0; i < 64; ++i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        EXPECT_EQ(slot("stream.json", i, "active"), i < 16 ? -1 : 0);
        if (i >= 16) continue;
        EXPECT_EQ(slot("stream.json", i, "x"), 7 + 7 * (20 - i));
        EXPECT_EQ(slot("stream.json", i, "y"), 40);
        EXPECT_EQ(slot("stream.json", i, "direction"), 1);
        EXPECT_EQ(slot("stream.json", i, "owner"), 0);
    }
    // Those with x <= 95 are in both windows (cameras (0, 4) and (0, 0)): 3 and 2 columns left.
    for (int x = 7; x <= 95; ++x) {
        const bool shot = x >= 42 && (x - 42) % 7 == 0;
        EXPECT_EQ(screenAt("stream.bin", x + 5, 40 - 4 + 8) == 15, shot) << x;
        EXPECT_EQ(screenAt("stream.bin", x + 214, 40 + 8) == 15, shot) << x;
    }
}

TEST_F(ModesScenario, AResumedMatchKeepsLastAmmoSlotWhenMaxAmmoFellAndGrowsItWhenItRose) {
    settings = settingsText(1, 0, 0, 1, 10);
    const std::string fire = "down tab\ndown enter\nwait 25\n";
    const std::string release = "up tab\nup enter\n";
    ProgramRun r = run(newMatch() + toTopLeft + player2BelowBothFacingRight + "state start.json\n" +
                       raiseMaxAmmoBy(27) + "state lowered.json\n" + fire + "state fired5.json\n" + release +
                       "wait 100\n" + raiseMaxAmmoBy(15) + "state raised.json\n" + fire + "state fired20.json\n" +
                       release + "end\n");
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    EXPECT_EQ(number("start.json", "lastAmmoSlot"), 21);
    EXPECT_EQ(number("lowered.json", "maxAmmo"), 5);  // 10 + 27 wraps round 32
    EXPECT_EQ(number("lowered.json", "lastAmmoSlot"), 21);
    EXPECT_EQ(number("raised.json", "maxAmmo"), 20);
    EXPECT_EQ(number("raised.json", "lastAmmoSlot"), 41);
    struct Expect {
        const char* state;
        int lastOfPlayer1, lastOfPlayer2;
    };
    for (const Expect& e : {Expect{"fired5.json", 5, 21}, Expect{"fired20.json", 20, 41}}) {
        for (int i = 0; i < 64; ++i) {
            SCOPED_TRACE(std::string(e.state) + " slot " + std::to_string(i));
            const bool used = i <= e.lastOfPlayer2;
            EXPECT_EQ(slot(e.state, i, "active"), used ? -1 : 0);
            if (used) {
                EXPECT_EQ(slot(e.state, i, "owner"), i <= e.lastOfPlayer1 ? 0 : 1);
            }
        }
    }
    // Both moved on in the match where they were: neither was hit nor touched.
    EXPECT_EQ(field("fired20.json", 1, "py"), 40);
    EXPECT_EQ(field("fired20.json", 0, "energy"), 72);
    EXPECT_EQ(field("fired20.json", 1, "energy"), 72);
}

TEST_F(ModesScenario, AMaxAmmoOutsideTheRangeIsKeptAsStoredAndUsedAsIfClamped) {
    settings = settingsText(1, 0, 0, 1, 40);
    ProgramRun r = run(newMatch() + toTopLeft + player2BelowBothFacingRight +
                       "down tab\ndown enter\nwait 40\nstate full.json\nend\n");
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    EXPECT_EQ(number("full.json", "maxAmmo"), 40);
    EXPECT_EQ(number("full.json", "lastAmmoSlot"), 63);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(slot("full.json", i, "active"), -1) << i;
        EXPECT_EQ(slot("full.json", i, "owner"), i <= 31 ? 0 : 1) << i;
    }
}

TEST_F(ModesScenario, AModeChangedInTheMenuRulesTheResumedMatchWithTheStateAsItStood) {
    // Chase, with the two helicopters held together in the corner.
    ProgramRun r = run(newMatch(1) + toTopLeft + "state chase1.json\ndump chase1.bin\nwait 20\nstate chase2.json\n"
                       "press esc\nuntil menu\nstate menu.json\nwait 1\npress right\nwait 2\npress enter\nuntil play\n"
                       "wait 20\nstate race.json\ndump race.bin\n"
                       "press esc\nuntil menu\nwait 1\npress left\nwait 2\npress enter\nuntil play\nwait 10\n"
                       "state chaseAgain.json\nend\n");
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    EXPECT_EQ(number("chase1.json", "gameMode"), 1);
    auto scores = [&](const std::string& state) { return field(state, 0, "score") + field(state, 1, "score"); };
    // Every 10th frame a tag, the chaser's view framed in colour 12 until the next.
    EXPECT_EQ(scores("chase2.json") - scores("chase1.json"), 2);
    for (const char* state : {"chase1.json", "chase2.json"}) {
        const int chaser = number(state, "chaser") == 0 ? 0 : 1;
        EXPECT_EQ(field(state, chaser, "frameColour"), 12) << state;
        EXPECT_EQ(field(state, 1 - chaser, "frameColour"), 15) << state;
    }
    const int chaser1 = number("chase1.json", "chaser") == 0 ? 0 : 1;
    EXPECT_EQ(screenAt("chase1.bin", chaser1 == 0 ? 7 : 215, 40), 12);
    EXPECT_EQ(screenAt("chase1.bin", chaser1 == 0 ? 215 : 7, 40), 15);

    // Resumed as Race: no tags, no chaser's frame, the cooldown left where Chase stopped it.
    EXPECT_EQ(number("race.json", "gameMode"), 2);
    EXPECT_EQ(scores("race.json"), scores("menu.json"));
    EXPECT_EQ(number("race.json", "chaser"), number("menu.json", "chaser"));
    EXPECT_EQ(number("race.json", "touchCooldown"), number("menu.json", "touchCooldown"));
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(field("race.json", p, "frameColour"), 15);
        EXPECT_EQ(field("race.json", p, "px"), 0);
        EXPECT_EQ(field("race.json", p, "py"), 0);
    }
    EXPECT_EQ(screenAt("race.bin", 7, 40), 15);
    EXPECT_EQ(screenAt("race.bin", 215, 40), 15);
    // Chase again: ten frames of contact from that cooldown give one more tag.
    EXPECT_EQ(scores("chaseAgain.json"), scores("menu.json") + 1);
}

TEST_F(ModesScenario, DebugNoticeSwitchesAndHelpScreenAcrossFramesAndMatches) {
    ProgramRun r = run(newMatch() + "wait 2\n"
                       // Before both Shift keys, F10 with 1 does nothing.
                       "down f10\ndown 1\nwait 3\nup 1\nup f10\nstate before.json\n"
                       "down lshift\ndown rshift\nwait 1\nup lshift\nup rshift\ndump notice.bin\nwait 1\ndump plain.bin\n"
                       "down f10\ndown 1\nwait 1\nup 1\nup f10\nstate stopped.json\n"
                       // Player 1 drifting right at 20, then the help screen.
                       "down d\nwait 5\nup d\nstate drifting.json\n"
                       "down f10\ndown h\nuntil help\nwait 1\ndump help.bin\nstate help.json\nup h\nup f10\nwait 3\n"
                       "state stillHelp.json\npress enter\nuntil play\nstate resumed.json\n"
                       // A new match: the switches and debug mode are as they were.
                       "press esc\nuntil menu\nwait 1\npress up\nwait 2\npress enter\nuntil play\nwait 1\n"
                       "state newMatch.json\ndown f10\ndown 1\ndown 2\nwait 1\nup f10\nup 1\nup 2\nstate flipped.json\nend\n");
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    EXPECT_EQ(number("before.json", "debugKeysActive"), 0);
    EXPECT_EQ(number("before.json", "stopAmmo"), 0);

    // The notice frame: the views and the HUD on a field of colour 12, the notice bottom left.
    NullPlatform platform;
    Kit kit(platform);
    kit.fillBox(1, 0, 0, 319, 199, 12);
    kit.printText(1, "DEBUG KEYS ACTIVE", 0, 191, 0);
    for (int y = 88; y < 200; ++y) {
        for (int x = 0; x < 79; ++x) {
            ASSERT_EQ(screenAt("notice.bin", x, y), kit.getPixel(1, x, y)) << x << "," << y;
            ASSERT_EQ(screenAt("plain.bin", x, y), 0) << x << "," << y;
        }
    }
    EXPECT_EQ(screenAt("notice.bin", 319, 0), 12);
    EXPECT_EQ(screenAt("notice.bin", 7, 40), 15);
    EXPECT_EQ(number("stopped.json", "debugKeysActive"), -1);
    EXPECT_EQ(number("stopped.json", "stopAmmo"), -1);

    // The help screen, alone on the screen, while the match stands still.
    kit.clearLayer(1);
    kit.printText(1, "Rotorvex 2", 0, 0, 12);
    kit.printText(1, "Debug keys", 0, 8, 4);
    kit.printText(1, "F10-H = This Help", 0, 32, 10);
    kit.printText(1, "F10-1 = Stop ammo moving", 0, 40, 10);
    kit.printText(1, "F10-2 = Disable Collision detection", 0, 48, 10);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) ASSERT_EQ(screenAt("help.bin", x, y), kit.getPixel(1, x, y)) << x << "," << y;
    }
    const long x10 = field("drifting.json", 0, "x10");
    for (const char* state : {"help.json", "stillHelp.json"}) {
        EXPECT_NE(file(state).find("\"scene\":\"help\""), std::string::npos) << state;
        EXPECT_EQ(field(state, 0, "x10"), x10) << state;
    }
    // Enter gone, the frame went on where it was: one move, and no shot for player 2's Enter.
    EXPECT_EQ(field("resumed.json", 0, "vx"), 20);
    EXPECT_EQ(field("resumed.json", 0, "x10"), x10 + 20);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(slot("resumed.json", i, "active"), 0) << i;

    EXPECT_EQ(number("newMatch.json", "debugKeysActive"), -1);
    EXPECT_EQ(number("newMatch.json", "stopAmmo"), -1);
    EXPECT_EQ(number("flipped.json", "stopAmmo"), 0);
    EXPECT_EQ(number("flipped.json", "noCollision"), -1);
}

}  // namespace
}  // namespace rvx::test
