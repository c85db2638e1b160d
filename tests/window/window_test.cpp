// The real window on a virtual X display: a real key reaches the game, and the window shows the
// same picture, 4:3 and sharp, as a headless run of the same screen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/png_file.h"
#include "support/program.h"
#include "window/window_harness.h"

namespace rvx::test {
namespace {

namespace fs = std::filesystem;

// The lines of a recording that change keys, in order.
std::vector<std::string> keyChanges(const std::string& recording) {
    std::vector<std::string> changes;
    std::size_t start = 0;
    while (start < recording.size()) {
        std::size_t end = recording.find('\n', start);
        if (end == std::string::npos) end = recording.size();
        const std::string line = recording.substr(start, end - start);
        if (line.rfind("down ", 0) == 0 || line.rfind("up ", 0) == 0) changes.push_back(line);
        start = end + 1;
    }
    return changes;
}

TEST(Window, RealKeyReachesTheGameAndTheWindowShowsTheHeadlessPicture) {
    RVX_REQUIRE_WINDOW_TOOLS();
    const fs::path dir = scratchDir("window");

    // The screen the window should show, from a headless run of the same key test.
    writeFile(dir / "held_a.txt", "down a\nwait 2\ndump held_a.bin\n");
    const ProgramRun headless = runRotorvex({"--headless", "--key-test", "--script", "held_a.txt"}, dir);
    ASSERT_EQ(headless.exitCode, 0) << headless.errorText;
    const std::string dump = readFile(dir / "held_a.bin");
    ASSERT_EQ(dump.size(), static_cast<std::size_t>(ScreenBytes + 768));

    VirtualDisplay display(dir);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start: " << readFile(dir / "xvfb.log");

    Child game({RVX_PROGRAM, "--scale", "3", "--key-test", "--record", "recorded.txt"}, display.environment(), dir,
               dir / "rotorvex.log");
    ASSERT_TRUE(game.started());
    GameWindow window(display);
    std::string why;
    ASSERT_TRUE(window.find(why)) << "no window appeared: " << why << readFile(dir / "rotorvex.log");
    ASSERT_TRUE(window.keyDown("a"));

    // The held key shows after a few passes; under a loaded machine that can take a while.
    const auto showsTheDump = [&](const std::string& name, int width, int height) {
        const fs::path shotPath = dir / name;
        std::optional<RgbPicture> shot;
        Comparison comparison;
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        const auto done = [&] {
            return shot && comparison.mismatches == 0 && shot->width == width &&
                   shot->height == height;
        };
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(300ms);
            shot = window.shot(shotPath);
            if (shot) comparison = compareWithDump(*shot, dump);
        }
        ASSERT_TRUE(shot) << "no screenshot of the window";
        EXPECT_EQ(shot->width, width) << name;
        EXPECT_EQ(shot->height, height) << name;
        EXPECT_EQ(comparison.mismatches, 0) << "pixels unlike the headless dump:"
                                            << comparison.firstMismatches << " see " << shotPath;
    };
    showsTheDump("shot.png", 960, 720);
    // A wide window letterboxes the 4:3 picture, and the picture follows the resize.
    window.run("xdotool windowsize " + window.id() + " 1100 600");
    showsTheDump("shot_wide.png", 1100, 600);
    window.keyUp("a");

    // The release reaches a pass before the window goes.
    std::vector<std::string> changes;
    for (const auto until = std::chrono::steady_clock::now() + 10s;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(50ms)) {
        changes = keyChanges(readFile(dir / "recorded.txt"));
        if (changes.size() >= 2) break;
    }
    EXPECT_EQ(changes, (std::vector<std::string>{"down a", "up a"}))
        << readFile(dir / "recorded.txt");

    // This xdotool can only destroy a window, not ask it to close; SDL turns SIGTERM into the
    // same quit event a window manager's close gives.
    game.terminate();
    const std::optional<int> exitCode = game.waitFor(10s);
    ASSERT_TRUE(exitCode) << "rotorvex did not end";
    EXPECT_EQ(*exitCode, 0) << readFile(dir / "rotorvex.log");
    // A replay of it ends where the window was closed.
    const std::string recording = readFile(dir / "recorded.txt");
    EXPECT_TRUE(recording.size() > 4 && recording.compare(recording.size() - 4, 4, "end\n") == 0) << recording;
}

}  // namespace
}  // namespace rvx::test
