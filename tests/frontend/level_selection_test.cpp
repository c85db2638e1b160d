// The level selection through the program: the shared Up and Down latches, the ends of the list,
// and names that do not show.
#include <algorithm>

#include "front_end_run.h"

namespace rvx::test {
namespace {

class LevelSelection : public FrontEndRun {
protected:
    static constexpr const char* ToLevels =
        "press down\nwait 2\npress down\nwait 2\npress down\nwait 2\npress enter\nuntil levels\n";

    // 26 entries: a name wider than the screen at 1, an empty one at 2, plain ones elsewhere.
    std::vector<std::string> manyNames() {
        std::vector<std::string> names;
        for (int i = 0; i < 26; ++i) names.push_back("Level " + std::to_string(i));
        names[1] = std::string(41, 'W');
        names[2] = "";
        return names;
    }
};

std::vector<std::uint8_t> levelsPicture(const std::vector<std::string>& names, int selected) {
    Picture p(EmptyMenuColour);
    p.text("Select Level", -32768, 0, 12);
    for (std::size_t i = 0; i < names.size(); ++i) {
        p.text(names[i], -32768, 16 + 8 * static_cast<int>(i), static_cast<int>(i) == selected ? 10 : 2);
    }
    return p.pixels();
}

std::string downs(int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += "press down\nwait 2\n";
    return out;
}

TEST_F(LevelSelection, OneEntryStaysHighlightedWhateverIsPressed) {
    writeLevels({"Only"});
    runOk(std::string(ToLevels) + "press down\nwait 2\npress up\nwait 2\nstate s.json\ndump d.bin\nend\n");
    EXPECT_EQ(stateOf("s.json", "selectedLevel"), 0);
    std::vector<std::uint8_t> want = levelsPicture({"Only"}, 0);
    EXPECT_EQ(pixels("d.bin"), want) << differences(pixels("d.bin"), want);
}

TEST_F(LevelSelection, TheHighlightStopsAtTheEndsAndGoesOnOutOfSight) {
    const std::vector<std::string> names = manyNames();
    writeLevels(names);
    struct Case {
        std::string keys;
        int selected;
    };
    const Case cases[] = {
        {"press up\nwait 2\n", 0},
        {"down down\nwait 5\nup down\nwait 1\n", 1},  // held: one name only
        {downs(2), 2},                                // the empty name can be chosen
        {downs(24), 24},                              // below the bottom edge
        {downs(30), 25},                              // and no further than the last
        {downs(30) + "press up\nwait 2\n", 24},
    };
    for (const Case& c : cases) {
        runOk(std::string(ToLevels) + c.keys + "state s.json\ndump d.bin\nend\n");
        EXPECT_EQ(stateOf("s.json", "selectedLevel"), c.selected) << c.keys;
        std::vector<std::uint8_t> want = levelsPicture(names, c.selected);
        EXPECT_EQ(pixels("d.bin"), want) << c.keys << ": " << differences(pixels("d.bin"), want);
    }
    // Neither the 41 characters of entry 1 nor anything of entry 2 shows; entry 22 is the last in sight.
    std::vector<std::uint8_t> shown = pixels("d.bin");
    for (int y = 24; y < 40; ++y) {
        for (int x = 0; x < 320; ++x) ASSERT_EQ(shown[y * 320 + x], EmptyMenuColour) << x << ", " << y;
    }
    EXPECT_NE(std::count(shown.begin() + 192 * 320, shown.end(), 2), 0);
}

TEST_F(LevelSelection, APressSeenByTheMenuDoesNotActAgainHere) {
    writeLevels(manyNames());
    // Down and Enter in one pass on "Options": Down moves to "Select level", whose Enter then acts,
    // and Down is still held when the level selection opens.
    runOk("press down\nwait 2\npress down\nwait 2\ndown down\ndown enter\nwait 1\nup enter\n"
          "until levels\nwait 3\nstate held.json\nup down\nwait 1\npress down\nwait 2\nstate again.json\n"
          "press enter\nuntil menu\nwait 1\nstate menu.json\nend\n");
    EXPECT_EQ(stateOf("held.json", "selectedLevel"), 0);
    EXPECT_EQ(stateOf("again.json", "selectedLevel"), 1);
    // Leaving returns to the same item.
    EXPECT_EQ(stateOf("menu.json", "menuCursor"), 3);
    EXPECT_EQ(stateOf("menu.json", "selectedLevel"), 1);
}

}  // namespace
}  // namespace rvx::test
