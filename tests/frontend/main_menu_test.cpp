// The main menu through the program: the latched arrows, the bobbing items, Enter and Escape.
#include <cmath>

#include "front_end_run.h"

namespace rvx::test {
namespace {

using MainMenu = FrontEndRun;

TEST_F(MainMenu, ArrowsStepOncePerPressTheHighlightStopsAndTheModeWraps) {
    struct Case {
        const char* keys;
        int cursor;
        int mode;
    };
    const Case cases[] = {
        {"down down\nwait 6\nup down\n", 1, 0},                                  // held: one step only
        {"press down\nwait 2\npress down\nwait 2\n", 2, 0},
        {"press up\nwait 2\n", 0, 0},                                            // stops at "New Game"
        {"press down\nwait 2\npress down\nwait 2\npress down\nwait 2\npress down\nwait 2\npress down\nwait 2\n", 4, 0},
        {"press left\nwait 2\n", 0, 3},                                          // Deathmatch wraps to the flag
        {"press left\nwait 2\npress right\nwait 2\n", 0, 0},                     // and back
        {"press right\nwait 2\npress right\nwait 2\npress right\nwait 2\npress right\nwait 2\n", 0, 0},
        {"press down\nwait 2\npress down\nwait 2\npress up\npress down\nwait 2\n", 2, 0},  // one pass: they cancel
        {"press left\npress right\nwait 2\n", 0, 0},
    };
    for (const Case& c : cases) {
        runOk(std::string(c.keys) + "state s.json\nend\n");
        EXPECT_EQ(stateOf("s.json", "menuCursor"), c.cursor) << c.keys;
        EXPECT_EQ(stateOf("s.json", "gameMode"), c.mode) << c.keys;
        EXPECT_EQ(sceneOf("s.json"), "menu") << c.keys;  // nothing was chosen
    }
}

// The picture of the menu after `passes` passes: the items 16 rows apart from row 56, each on the
// wave 7 degrees ahead of the one above, the highlight in colour 15, the mode name at the bottom.
std::vector<std::uint8_t> menuPicture(int passes, int cursor, const char* modeName) {
    static const char* const items[] = {"New Game", "Return to game", "Options", "Select level", "Quit"};
    Picture p(EmptyMenuColour);
    p.text("Main Menu", -32768, 0, 12);
    int angle = (1 + 6 * passes) % 360;
    for (int i = 0; i < 5; ++i) {
        angle = (angle + 7) % 360;
        const int y = static_cast<int>(std::nearbyint(static_cast<float>(56 + 16 * i) + 40.0f * programSineTable()[angle]));
        p.text(items[i], -32768, y, i == cursor ? 15 : 10);
    }
    p.text(modeName, -32768, 191, 9);
    return p.pixels();
}

TEST_F(MainMenu, ItemsBobOnTheWaveAndTheAngleCarriesOnFromVisitToVisit) {
    runOk("wait 1\nstate a1.json\ndump m1.bin\n"
          "wait 36\nstate a37.json\ndump m37.bin\n"
          "press left\npress down\nwait 2\ndump m39.bin\n"
          "press up\nwait 2\npress enter\n"  // New Game, then back from the match
          "until play\npress esc\nuntil menu\nstate back.json\nend\n");
    EXPECT_EQ(stateOf("a1.json", "menuAngle"), 7);
    EXPECT_EQ(stateOf("a37.json", "menuAngle"), (1 + 6 * 37) % 360);
    auto m1 = pixels("m1.bin"), m37 = pixels("m37.bin"), m39 = pixels("m39.bin");
    EXPECT_EQ(m1, menuPicture(1, 0, "Deathmatch")) << differences(m1, menuPicture(1, 0, "Deathmatch"));
    EXPECT_EQ(m37, menuPicture(37, 0, "Deathmatch")) << differences(m37, menuPicture(37, 0, "Deathmatch"));
    EXPECT_EQ(m39, menuPicture(39, 1, "Capture the flag")) << differences(m39, menuPicture(39, 1, "Capture the flag"));
    // 42 passes in all, then the match: the next visit goes on from there, with "Return to game" lit.
    EXPECT_EQ(stateOf("back.json", "menuAngle"), (1 + 6 * 42) % 360);
    EXPECT_EQ(stateOf("back.json", "menuCursor"), 1);
    EXPECT_EQ(stateOf("back.json", "gameMode"), 3);
}

TEST_F(MainMenu, EnterAlreadyHeldOnEntryActsInTheFirstPass) {
    // Player 2 holds his fire key while player 1 leaves the match: the match resumes at once.
    runOk("wait 1\npress enter\nuntil play\nwait 2\ndown enter\npress esc\n"
          "until menu\nstate menu.json\nuntil play\nstate play.json\nend\n");
    EXPECT_EQ(stateOf("play.json", "pass"), stateOf("menu.json", "pass") + 1);
    EXPECT_EQ(stateOf("play.json", "menuResult"), 1);
}

TEST_F(MainMenu, EscapeHeldAtTheEndOfTheFirstPassQuitsToTheCredits) {
    runOk("wait 1\npress enter\nuntil play\ndown esc\nuntil menu\nstate menu.json\n"
          "until credits\nstate credits.json\nend\n");
    EXPECT_EQ(stateOf("credits.json", "pass"), stateOf("menu.json", "pass") + 1);
    // A fresh press at the menu goes the same way.
    runOk("wait 3\npress esc\nuntil credits\nstate credits.json\nend\n");
    EXPECT_EQ(sceneOf("credits.json"), "credits");
}

TEST_F(MainMenu, QuitGoesToTheCredits) {
    runOk("press down\nwait 2\npress down\nwait 2\npress down\nwait 2\npress down\nwait 2\n"
          "press enter\nuntil credits\nstate credits.json\nend\n");
    EXPECT_EQ(stateOf("credits.json", "menuCursor"), 4);
}

TEST_F(MainMenu, OptionsShowsThePictureWithoutTextsUntilEnterIsReleased) {
    runOk("press down\nwait 2\npress down\nwait 2\ndown enter\nwait 6\n"
          "state held.json\ndump held.bin\nup enter\n"
          "until options\nwait 1\npress enter\nuntil menu\nwait 1\nstate back.json\nend\n");
    EXPECT_EQ(sceneOf("held.json"), "menu");
    EXPECT_EQ(pixels("held.bin"), std::vector<std::uint8_t>(ScreenBytes, EmptyMenuColour));
    EXPECT_EQ(stateOf("back.json", "menuCursor"), 2);
}

}  // namespace
}  // namespace rvx::test
