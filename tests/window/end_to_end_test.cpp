// The whole game played in a real window on a virtual X display, with real key events: title,
// main menu, a match of both players flying and firing, Escape, the options, the level selection,
// Quit, the credits and the farewell. A headless replay of the window's recording then reaches the
// same states at the same passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/program.h"
#include "window/replay_script.h"
#include "window/window_harness.h"

namespace rvx::test {
namespace {

namespace fs = std::filesystem;

// The screens of the walk, in order: each is announced by a state capture at its first pass,
// which the test waits for before it looks at the window and presses the next keys.
const std::vector<std::pair<std::string, std::string>> Beacons = {
    {"title", "title"},     {"menu", "menu"},       {"play", "play"},         {"menu", "menu-after-play"},
    {"options", "options"}, {"menu", "menu-after-options"}, {"levels", "levels"},
    {"menu", "menu-after-levels"}, {"credits", "credits"}, {"farewell", "farewell"},
};

std::string beaconScript() {
    std::string script = "# Captures that tell the test where the game is; the keys are the test's own.\n";
    for (const auto& [scene, name] : Beacons) script += "until " + scene + "\nstate " + name + ".json\n";
    return script;
}

// A number field of the JSON object that starts at `from`.
long field(const std::string& json, const std::string& name, std::size_t from = 0) {
    const std::size_t at = json.find("\"" + name + "\":", from);
    return at == std::string::npos ? -99999 : std::stol(json.substr(at + name.size() + 3));
}

std::size_t playerAt(const std::string& state, int index) {
    std::size_t at = state.find("\"players\":");
    for (int i = 0; i <= index && at != std::string::npos; ++i) at = state.find("{", at + 1);
    return at;
}

class Walk {
public:
    Walk(const fs::path& dir, const VirtualDisplay& display) : dir_(dir), window_(display) {}
    GameWindow& window() { return window_; }

    // Waits for the beacon of a screen; its state capture.
    std::string reached(const std::string& name) {
        const fs::path path = dir_ / (name + ".json");
        std::string state;
        eventually(30s, [&] {
            state = readFile(path);
            // The writer ends the object with a line end; anything shorter is still being written.
            return state.size() > 2 && state.compare(state.size() - 2, 2, "}\n") == 0;
        });
        return state;
    }

    // A picture of the window once the screen has been drawn (the first pass of a screen comes
    // after a wipe to black), when the condition on it holds.
    std::optional<RgbPicture> shotWhen(const std::string& name, const std::function<bool(const RgbPicture&)>& good) {
        std::optional<RgbPicture> shot;
        eventually(15s, [&] {
            shot = window_.shot(dir_ / (name + ".png"));
            return shot && good(*shot);
        }, 200ms);
        return shot;
    }

private:
    fs::path dir_;
    GameWindow window_;
};

// Whether the player's shots have used a slot of the shot table: a used slot keeps the last
// place of its shot, an unused one is all zero.
bool firedShots(const std::string& state, int player) {
    std::size_t at = state.find("\"ammo\":[");
    const std::size_t end = state.find(']', at);
    while (at != std::string::npos && (at = state.find('{', at + 1)) < end) {
        if (field(state, "owner", at) == player && (field(state, "x", at) != 0 || field(state, "y", at) != 0)) return true;
    }
    return false;
}

// Where two texts first part, with a little of each from there; empty when they are the same.
std::string firstDifference(const std::string& a, const std::string& b) {
    if (a == b) return {};
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    const std::size_t from = at < 40 ? 0 : at - 40;
    return "they part at byte " + std::to_string(at) + ":\n  " + a.substr(from, 120) + "\n  " + b.substr(from, 120);
}

bool lit(const RgbPicture& picture, double share) { return litShare(picture) > share; }

// The overview's white outline, (79, 97) to (240, 198) on the play screen, seen where the 4:3
// scaling puts it: white on its four sides, and the black around it just outside.
bool showsOverviewOutline(const RgbPicture& shot) {
    const auto isWhite = [&](int x, int y) {
        const WindowPoint p = windowPointOf(shot, x, y);
        const std::uint8_t* c = shot.at(p.x, p.y);
        return c[0] > 230 && c[1] > 230 && c[2] > 230;
    };
    const auto isDark = [&](int x, int y) {
        const WindowPoint p = windowPointOf(shot, x, y);
        const std::uint8_t* c = shot.at(p.x, p.y);
        return c[0] < 40 && c[1] < 40 && c[2] < 40;
    };
    for (int x = 79; x <= 240; x += 7) {
        if (!isWhite(x, 97) || !isWhite(x, 198) || !isDark(x, 95)) return false;
    }
    for (int y = 97; y <= 198; y += 7) {
        if (!isWhite(79, y) || !isWhite(240, y) || !isDark(77, y) || !isDark(242, y)) return false;
    }
    return true;
}

TEST(EndToEnd, EveryScreenInARealWindowAndAHeadlessReplayOfItsRecording) {
    RVX_REQUIRE_WINDOW_TOOLS();
    const fs::path dir = scratchDir("end-to-end");
    copyOfBundledData(dir);
    writeFile(dir / "beacons.txt", beaconScript());

    VirtualDisplay display(dir);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start: " << readFile(dir / "xvfb.log");
    Child game({RVX_PROGRAM, "--scale", "3", "--data", "data", "--record", "recording.txt", "--script", "beacons.txt"},
               display.environment(), dir, dir / "rotorvex.log");
    ASSERT_TRUE(game.started());
    Walk walk(dir, display);
    GameWindow& window = walk.window();
    std::string why;
    ASSERT_TRUE(window.find(why)) << "no window appeared: " << why << readFile(dir / "rotorvex.log");
    const auto log = [&] { return "\n" + readFile(dir / "rotorvex.log"); };

    // The title picture, then Enter.
    ASSERT_NE(walk.reached("title"), "") << log();
    EXPECT_TRUE(walk.shotWhen("title", [](const RgbPicture& p) { return lit(p, 0.3); })) << "the title stays dark";
    window.tap("Return");

    // The main menu opens on "New Game".
    std::string menu = walk.reached("menu");
    ASSERT_NE(menu, "") << log();
    EXPECT_EQ(field(menu, "menuCursor"), 0);
    EXPECT_TRUE(walk.shotWhen("menu", [](const RgbPicture& p) { return lit(p, 0.3); })) << "the menu stays dark";
    window.tap("Return");

    // A match: both players fly and fire for a few seconds.
    const std::string start = walk.reached("play");
    ASSERT_NE(start, "") << log();
    EXPECT_TRUE(walk.shotWhen("play", showsOverviewOutline)) << "no overview outline where the 4:3 layout puts it";

    // F12: the screen and the window's 4:3 picture beside the settings, and where they went on stderr.
    window.tap("F12");
    // The message comes once both files are written.
    EXPECT_TRUE(eventually(10s, [&] { return log().find("rotorvex: screenshot ") != std::string::npos; })) << log();
    std::vector<fs::path> screenshots;
    eventually(10s, [&] {
        screenshots.clear();
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(dir / "data" / "screenshots", error)) screenshots.push_back(entry.path());
        // The screen's file first, then the 4:3 one.
        std::sort(screenshots.begin(), screenshots.end(), [](const fs::path& a, const fs::path& b) {
            return a.string().size() < b.string().size();
        });
        return screenshots.size() == 2;
    });
    ASSERT_EQ(screenshots.size(), 2u) << log();
    const std::optional<RgbPicture> screen = readPng(screenshots[0]), scaled = readPng(screenshots[1]);
    ASSERT_TRUE(screen && scaled) << screenshots[0] << " " << screenshots[1];
    EXPECT_EQ(screenshots[1].filename().string(), screenshots[0].stem().string() + "-4x3.png");
    EXPECT_EQ(std::pair(screen->width, screen->height), std::pair(320, 200));
    EXPECT_EQ(std::pair(scaled->width, scaled->height), std::pair(960, 720));
    EXPECT_EQ(std::vector<int>(screen->at(79, 97), screen->at(79, 97) + 3), (std::vector<int>{255, 255, 255}));
    EXPECT_TRUE(showsOverviewOutline(*scaled));
    EXPECT_NE(log().find(screenshots[0].string()), std::string::npos) << log();
    for (const char* key : {"w", "d", "Tab", "Up", "Left", "Return"}) window.keyDown(key);
    std::this_thread::sleep_for(1500ms);
    for (const char* key : {"w", "Up"}) window.keyUp(key);
    for (const char* key : {"s", "Down"}) window.keyDown(key);
    std::this_thread::sleep_for(1500ms);
    for (const char* key : {"s", "d", "Tab", "Down", "Left", "Return"}) window.keyUp(key);
    window.tap("Escape");

    // Back in the menu with "Return to game" highlighted. Both players flew (a helicopter may
    // be back at its home base, but then the other scored a frag) and fired.
    menu = walk.reached("menu-after-play");
    ASSERT_NE(menu, "") << log();
    EXPECT_EQ(field(menu, "menuCursor"), 1);
    for (int player = 0; player < 2; ++player) {
        const std::size_t now = playerAt(menu, player), before = playerAt(start, player);
        const bool moved = field(menu, "x10", now) != field(start, "x10", before) ||
                           field(menu, "y10", now) != field(start, "y10", before);
        const bool shotDown = field(menu, "frags", playerAt(menu, 1 - player)) > 0;
        EXPECT_TRUE(moved || shotDown) << "player " << player + 1 << " did not fly:\n" << start << "\n" << menu;
        EXPECT_TRUE(firedShots(menu, player)) << "player " << player + 1 << " did not fire:\n" << menu;
    }

    // Options and back, the level selection and back.
    window.tap("Down");
    window.tap("Return");
    ASSERT_NE(walk.reached("options"), "") << log();
    EXPECT_TRUE(walk.shotWhen("options", [](const RgbPicture& p) { return lit(p, 0.3); })) << "the options stay dark";
    window.tap("Return");
    menu = walk.reached("menu-after-options");
    ASSERT_NE(menu, "") << log();
    EXPECT_EQ(field(menu, "menuCursor"), 2);
    window.tap("Down");
    window.tap("Return");
    ASSERT_NE(walk.reached("levels"), "") << log();
    EXPECT_TRUE(walk.shotWhen("levels", [](const RgbPicture& p) { return lit(p, 0.3); })) << "the levels stay dark";
    window.tap("Return");
    ASSERT_NE(walk.reached("menu-after-levels"), "") << log();

    // Quit: the credits in their red palette, then the farewell on the text screen.
    window.tap("Down");
    window.tap("Return");
    ASSERT_NE(walk.reached("credits"), "") << log();
    EXPECT_TRUE(walk.shotWhen("credits", [](const RgbPicture& p) { return lit(p, 0.005); })) << "the credits stay dark";
    window.tap("Return");
    ASSERT_NE(walk.reached("farewell"), "") << log();
    EXPECT_TRUE(walk.shotWhen("farewell", [](const RgbPicture& p) { return lit(p, 0.002); })) << "the farewell stays dark";
    window.tap("Return");

    const std::optional<int> exitCode = game.waitFor(20s);
    ASSERT_TRUE(exitCode) << "the farewell did not end the program" << log();
    EXPECT_EQ(*exitCode, 0) << log();

    // The recording, replayed headless, goes through the same states at the same passes: its key
    // changes and the clock readings behind every random number of the run.
    const std::string recording = readFile(dir / "recording.txt");
    std::map<long, std::vector<std::string>> captures;
    for (const auto& [scene, name] : Beacons) {
        captures[passOfState(readFile(dir / (name + ".json")))].push_back("state replayed-" + name + ".json");
    }
    writeFile(dir / "replay.txt", withCommandsAt(recording, captures));
    const ProgramRun replay = runRotorvex({"--headless", "--data", "data", "--script", "replay.txt"}, dir);
    ASSERT_EQ(replay.exitCode, 0) << replay.errorText;
    EXPECT_NE(recording.find("\nclock "), std::string::npos) << "the window recorded no clock readings";
    for (const auto& [scene, name] : Beacons) {
        EXPECT_EQ(firstDifference(readFile(dir / ("replayed-" + name + ".json")), readFile(dir / (name + ".json"))), "")
            << "the replay's state at the " << name << " beacon";
    }
}

}  // namespace
}  // namespace rvx::test
