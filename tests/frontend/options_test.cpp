// The options screen through the program: the keys 1 to 5, the wait tied to its count, S and the
// file it writes, and a save that fails.
#include "front_end_run.h"

namespace rvx::test {
namespace {

class Options : public FrontEndRun {
protected:
    // From the main menu's first pass into the options screen.
    static constexpr const char* ToOptions = "press down\nwait 2\npress down\nwait 2\npress enter\nuntil options\n";

    std::string settingsIn(const std::string& stateFile) {
        const std::string s = file(stateFile);
        const std::size_t at = s.find("\"settings\":");
        return at == std::string::npos ? "" : s.substr(at + 11, s.find('}', at) - at - 10);
    }
};

std::string settingsJson(int collision, int noise, int wait, int count, int ammo) {
    return "{\"collisionDamage\":" + std::to_string(collision) + ",\"noiseEffect\":" + std::to_string(noise) +
           ",\"waitVBlank\":" + std::to_string(wait) + ",\"vblankCount\":" + std::to_string(count) +
           ",\"maxAmmo\":" + std::to_string(ammo) + "}";
}

std::string presses(const char* key, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += std::string("press ") + key + "\nwait 2\n";
    return out;
}

// The options screen as it shows the settings, over the empty menu picture.
std::vector<std::uint8_t> optionsPicture(int collision, int noise, int wait, int count, int ammo,
                                         bool saveFailed = false) {
    Picture p(EmptyMenuColour);
    auto number = [](int v) { return (v >= 0 ? " " : "") + std::to_string(v); };
    p.text("Use Numberkeys to change settings", 0, 0, 12)
        .text("S=Save settings", 0, 192, 12)
        .text("1.Collision damage", 0, 32, collision * 8 + 2)
        .text("2.Use 3D-Acceleration", 0, 40, noise * 8 + 2)
        .text("3.Wait for VBlank", 0, 48, wait * 8 + 2)
        .text("4.VBlank Count:" + number(count), 0, 56, wait * 8 + 2)
        .text("5.Max ammo:" + number(ammo), 0, 64, 10);
    if (saveFailed) p.text("Settings not saved", -32768, 96, 12);
    return p.pixels();
}

TEST_F(Options, KeyFourSevenTimesFromOneTurnsTheWaitOffAtZero) {
    writeSettings(settingsText(1, 0, 1, 1, 15));
    std::string script = ToOptions;
    for (int i = 1; i <= 7; ++i) script += "press 4\nwait 2\nstate s" + std::to_string(i) + ".json\n";
    script.insert(script.rfind("press 4"), "dump seven.bin\n");
    runOk(script + "dump last.bin\nend\n");
    for (int i = 1; i <= 7; ++i) {
        const int count = (1 + i) % 8;
        EXPECT_EQ(settingsIn("s" + std::to_string(i) + ".json"), settingsJson(1, 0, count ? 1 : 0, count, 15)) << i;
    }
    EXPECT_EQ(pixels("seven.bin"), optionsPicture(1, 0, 1, 7, 15));
    EXPECT_EQ(pixels("last.bin"), optionsPicture(1, 0, 0, 0, 15));
}

TEST_F(Options, KeysCycleOncePerPressThroughTheirValues) {
    struct Case {
        std::string settings, keys;
        std::string want;
    };
    const Case cases[] = {
        // With a count of 0 the wait is switched on and off again in the same pass: never shown on.
        {settingsText(0, 0, 0, 0, 0), presses("3", 1), settingsJson(0, 0, 0, 0, 0)},
        {settingsText(0, 0, 0, 0, 0), presses("1", 1) + presses("2", 3), settingsJson(1, 1, 0, 0, 0)},
        {settingsText(1, 0, 1, 1, 15), presses("5", 32), settingsJson(1, 0, 1, 1, 15)},
        {settingsText(1, 0, 1, 1, 15), "down 5\nwait 5\nup 5\nwait 1\n", settingsJson(1, 0, 1, 1, 16)},
        // Stored values out of range are taken; a press replaces them by the remainder, sign and all.
        {settingsText(5, 0, 0, 9, -5), presses("1", 1) + presses("4", 1) + presses("5", 1), settingsJson(0, 0, 0, 2, -4)},
        // A hand-edited wait with a count of 0 goes off in the first pass.
        {settingsText(0, 0, 1, 0, 0), "wait 1\n", settingsJson(0, 0, 0, 0, 0)},
        // Only 0 does that: a negative count leaves the wait on, as stored.
        {settingsText(0, 0, 1, -3, 0), "wait 1\n", settingsJson(0, 0, 1, -3, 0)},
        // Escape does nothing here.
        {settingsText(0, 0, 0, 0, 0), "press esc\nwait 3\n", settingsJson(0, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        writeSettings(c.settings);
        runOk(std::string(ToOptions) + c.keys + "state s.json\nend\n");
        EXPECT_EQ(sceneOf("s.json"), "options") << c.keys;
        EXPECT_EQ(settingsIn("s.json"), c.want) << c.keys;
    }
}

TEST_F(Options, ValuesOutOfRangeShowAsStored) {
    writeSettings(settingsText(1, 0, 1, 12, -5));
    runOk(std::string(ToOptions) + "wait 1\ndump d.bin\nend\n");
    EXPECT_EQ(pixels("d.bin"), optionsPicture(1, 0, 1, 12, -5));
}

TEST_F(Options, SaveWritesTheFileByteForByte) {
    struct Case {
        std::string settings, keys, file;
    };
    const Case cases[] = {
        // No change: written anyway. All zeros make the 35 bytes.
        {settingsText(0, 0, 0, 0, 0), "press s\nwait 2\n", "ZarvoSettings\r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n"},
        {settingsText(1, 0, 1, 1, 15), "press 4\nwait 2\npress s\nwait 2\n",
         "ZarvoSettings\r\n 1\r\n 0\r\n 1\r\n 2\r\n 15\r\n"},
        // Key 4 and S in one pass, from 7 with the wait on: the file keeps the wait, the screen does not.
        {settingsText(0, 0, 1, 7, 0), "press 4\npress s\nwait 2\n", "ZarvoSettings\r\n 0\r\n 0\r\n 1\r\n 0\r\n 0\r\n"},
        {settingsText(0, 0, 0, 0, -5), "press s\nwait 2\n", "ZarvoSettings\r\n 0\r\n 0\r\n 0\r\n 0\r\n-5\r\n"},
        // S held writes once: the change made while it is still down stays out of the file.
        {settingsText(0, 0, 0, 0, 0), "down s\nwait 2\npress 1\nwait 2\nup s\nwait 2\n",
         "ZarvoSettings\r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n"},
        // Every new press writes again.
        {settingsText(0, 0, 0, 0, 0), "press s\nwait 2\npress 1\nwait 2\npress s\nwait 2\n",
         "ZarvoSettings\r\n 1\r\n 0\r\n 0\r\n 0\r\n 0\r\n"},
    };
    for (const Case& c : cases) {
        writeSettings(c.settings);
        runOk(std::string(ToOptions) + c.keys + "state s.json\nend\n");
        EXPECT_EQ(file("zarvo.ini"), c.file) << c.keys;
        EXPECT_FALSE(std::filesystem::exists(dir / "zarvo.ini.new"));
    }
    EXPECT_EQ(std::string("ZarvoSettings\r\n 1\r\n 0\r\n 1\r\n 2\r\n 15\r\n").size(), 36u);
    // The same-pass case above: on the screen the wait is off from that pass on.
    writeSettings(settingsText(0, 0, 1, 7, 0));
    runOk(std::string(ToOptions) + "press 4\npress s\nwait 1\nstate s.json\nend\n");
    EXPECT_EQ(settingsIn("s.json"), settingsJson(0, 0, 0, 0, 0));
}

TEST_F(Options, SaveThatCannotBeWrittenShowsANoticeAndTheScreenGoesOn) {
    // The save is written beside the file and renamed over it. A directory in the way of the new
    // file stops the write even for root, for whom a read-only file or folder is no obstacle.
    const std::string old = settingsText(1, 0, 1, 1, 15);
    writeSettings(old);
    std::filesystem::create_directory(dir / "zarvo.ini.new");
    // With the wait on, one retrace a pass: the notice goes after about two seconds. It is still
    // there 123 passes (1.75 s) after the save and gone 153 passes (2.18 s) after it.
    runOk(std::string(ToOptions) + "press s\nwait 2\ndump failed.bin\npress 2\nwait 2\nstate s.json\n"
          "wait 120\ndump still.bin\nwait 30\ndump later.bin\nend\n");
    EXPECT_EQ(pixels("failed.bin"), optionsPicture(1, 0, 1, 1, 15, true));
    EXPECT_EQ(settingsIn("s.json"), settingsJson(1, 1, 1, 1, 15));
    EXPECT_EQ(pixels("still.bin"), optionsPicture(1, 1, 1, 1, 15, true));
    EXPECT_EQ(pixels("later.bin"), optionsPicture(1, 1, 1, 1, 15));
    EXPECT_EQ(file("zarvo.ini"), old);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "zarvo.ini.new"));
}

TEST_F(Options, EnterLeavesAfterItsReleaseToTheSameMenuItem) {
    runOk(std::string(ToOptions) + "wait 2\ndown enter\nwait 4\nstate held.json\nup enter\nwait 1\nstate out.json\nend\n");
    EXPECT_EQ(sceneOf("held.json"), "options");
    EXPECT_EQ(sceneOf("out.json"), "menu");
    EXPECT_EQ(stateOf("out.json", "menuCursor"), 2);
}

}  // namespace
}  // namespace rvx::test
