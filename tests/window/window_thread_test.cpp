// The window's thread itself on a virtual X display, fed by the test as the game's thread feeds
// it: a frame that differs from the one shown only in its palette or its kind is drawn, the keys
// it withholds during a replay and lets go when the window loses the keyboard, and its pace on a
// display that says its rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/window_thread.h"
#include "platform/text_render.h"
#include "support/program.h"
#include "window/window_harness.h"

namespace rvx::test {
namespace {

namespace fs = std::filesystem;

using Colour = std::array<int, 3>;

class WindowThreadOnXvfb : public testing::Test {
protected:
    void SetUp() override {
        RVX_REQUIRE_WINDOW_TOOLS();
        dir_ = scratchDir("window-thread");
        display_.emplace(dir_);
        ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start: " << readFile(dir_ / "xvfb.log");
        // The thread starts SDL's video in this process, on this display.
        ::setenv("DISPLAY", display_->name().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override {
        window_.reset();
        ::unsetenv("RVX_TEST_REFRESH_HZ");
    }

    // The window at 320x240, drawn on the CPU, its latency log and screenshots in the scratch folder.
    void open() {
        WindowSetup setup;
        setup.scale = 1;
        setup.title = "Rotorvex 2";
        setup.software = true;
        setup.latencyLogPath = (dir_ / "latency.txt").string();
        setup.screenshotFolder = (dir_ / "shots").string();
        setup.start = std::chrono::steady_clock::now();
        window_ = std::make_unique<WindowThread>(setup, staging_);
        game_.emplace(*display_);
        std::string why;
        ASSERT_TRUE(game_->find(why)) << why;
    }

    void post(const std::vector<std::uint8_t>& layer, const Palette& palette, long pass) {
        window_->frames().postPicture(layer.data(), palette, pass, {});
        window_->wake();
    }
    void post(const TextScreen& screen, long pass) {
        window_->frames().postText(screen, pass, {});
        window_->wake();
    }

    // The colour in the middle of the window once it is `expected`, or as it is after 10 s.
    Colour centreOnceItIs(const Colour& expected) {
        Colour seen{-1, -1, -1};
        eventually(10s, [&] {
            const std::optional<RgbPicture> shot = game_->shot(dir_ / "shot.png");
            if (!shot) return false;
            const std::uint8_t* c = shot->at(shot->width / 2, shot->height / 2);
            seen = {c[0], c[1], c[2]};
            return seen == expected;
        }, 100ms);
        return seen;
    }

    // The keys held after a pass of the game.
    std::vector<int> heldAfterPass() {
        KeyTable keys;
        staging_.applyTo(keys);
        std::vector<int> held;
        for (int code = 0; code < KeyCount; ++code) {
            if (keys.held[code]) held.push_back(code);
        }
        return held;
    }

    fs::path dir_;
    std::optional<VirtualDisplay> display_;
    KeyStaging staging_;
    std::unique_ptr<WindowThread> window_;
    std::optional<GameWindow> game_;
};

TEST_F(WindowThreadOnXvfb, AFrameThatDiffersOnlyInItsPaletteOrItsKindIsDrawn) {
    ASSERT_NO_FATAL_FAILURE(open());
    const std::vector<std::uint8_t> layer(ScreenBytes, 1);
    Palette red{}, blue{};
    red[3] = 63;
    blue[3 + 2] = 63;
    TextScreen redText;
    for (TextCell& cell : redText.cells) cell.attribute = 0x40;  // blanks on red
    const auto& textRed = textColours()[4];

    post(layer, red, 1);
    EXPECT_EQ(centreOnceItIs({255, 0, 0}), (Colour{255, 0, 0})) << "the first picture";
    // A fade or a colour cycle: the same layer in another palette.
    post(layer, blue, 2);
    EXPECT_EQ(centreOnceItIs({0, 0, 255}), (Colour{0, 0, 255})) << "the palette alone changed";
    post(redText, 3);
    EXPECT_EQ(centreOnceItIs({textRed[0], textRed[1], textRed[2]}), (Colour{textRed[0], textRed[1], textRed[2]}))
        << "the text screen";
    // The picture before the text screen again: the window shows the text screen until it is drawn.
    post(layer, blue, 4);
    EXPECT_EQ(centreOnceItIs({0, 0, 255}), (Colour{0, 0, 255})) << "the picture after the text screen";
}

TEST_F(WindowThreadOnXvfb, KeysGoUnheardDuringAReplayAndUpWhenTheWindowLosesTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(open());
    // A tap while a replay plays would otherwise reach the game when the replay runs out.
    window_->hearKeyboard(false);
    ASSERT_TRUE(game_->tap("x"));
    // F12 is the window's own and always heard: once its shot is written, the tap has been too.
    ASSERT_TRUE(game_->tap("F12"));
    ASSERT_TRUE(eventually(10s, [&] { return fs::exists(dir_ / "shots") && !fs::is_empty(dir_ / "shots"); }));
    EXPECT_EQ(heldAfterPass(), std::vector<int>{}) << "a key was heard while the keyboard was not";

    window_->hearKeyboard(true);
    ASSERT_TRUE(game_->keyDown("a"));
    EXPECT_TRUE(eventually(10s, [&] { return heldAfterPass() == std::vector<int>{scancode::a}; }));
    // The keyboard goes to another window (here the root) while a is down: its release will
    // never come to this one.
    game_->run("xdotool mousemove 1000 900");
    const CommandResult root = game_->run("xdotool search --maxdepth 0 --name ''");
    ASSERT_EQ(root.exitCode, 0) << root.output;
    game_->run("xdotool windowfocus " + root.output.substr(0, root.output.find('\n')));
    EXPECT_TRUE(eventually(10s, [&] { return heldAfterPass().empty(); })) << "a is still held";
    game_->keyUp("a");
}

// The times of the frames drawn, in seconds, from the latency log.
std::vector<double> shownTimes(const std::string& log) {
    std::vector<double> times;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        long pass = 0;
        double ms = 0;
        if (std::sscanf(line.c_str(), "shown pass %ld at %lf", &pass, &ms) == 2) times.push_back(ms / 1000);
    }
    return times;
}

TEST_F(WindowThreadOnXvfb, ADisplayThatSaysItsRateGetsAtMostOneFrameARefreshAndKeepsUp) {
    // A 30 Hz display: at most one of every two or three of the game's frames can be shown.
    constexpr double RefreshHz = 30;
    ::setenv("RVX_TEST_REFRESH_HZ", "30", 1);
    ASSERT_NO_FATAL_FAILURE(open());
    constexpr long Frames = 140;  // two seconds of the game
    std::vector<std::uint8_t> layer(ScreenBytes);
    Palette palette{};
    palette[3] = 63;
    const auto start = std::chrono::steady_clock::now();
    for (long pass = 0; pass < Frames; ++pass) {
        // Every frame unlike the one before: a frame the same as the one shown is not drawn again.
        std::fill(layer.begin(), layer.end(), static_cast<std::uint8_t>(pass));
        post(layer, palette, pass);
        std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(static_cast<double>(pass + 1) / RetraceHz)));
    }
    window_.reset();  // the log is complete once the window is gone

    const std::vector<double> shown = shownTimes(readFile(dir_ / "latency.txt"));
    // A picture shown a little late still keeps the display's beat, so two may come up to a
    // quarter of a refresh closer than a refresh.
    double closest = 1;
    for (std::size_t i = 1; i < shown.size(); ++i) closest = std::min(closest, shown[i] - shown[i - 1]);
    EXPECT_GT(closest, 0.7 / RefreshHz) << "two frames shown within one refresh";
    // About 60 shown; a frame kept waiting until nothing else is due would leave a handful.
    EXPECT_GT(shown.size(), 20u) << "the window did not keep up with the display";
}

}  // namespace
}  // namespace rvx::test
