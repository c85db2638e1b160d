// Sound in a real window on a virtual X display, through SDL's disk audio driver (it writes the
// mix to a file at the pace a sound card would take it): a match flown and fired is heard, a
// muted one is silent, and F8's choice is kept for the next start.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program.h"
#include "window/window_harness.h"

namespace rvx::test {
namespace {

namespace fs = std::filesystem;

// The loudest sample the disk driver got (16-bit stereo), and how many bytes it got.
struct Heard {
    std::size_t bytes = 0;
    int loudest = 0;
};
Heard heardIn(const fs::path& raw) {
    const std::string bytes = readFile(raw);
    Heard heard{bytes.size(), 0};
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::int16_t sample = 0;
        std::memcpy(&sample, bytes.data() + i, 2);
        heard.loudest = std::max(heard.loudest, std::abs(static_cast<int>(sample)));
    }
    return heard;
}

// Into a match, both players firing for three seconds, then the script holds the game there.
const char* FiringMatch =
    "until title\npress enter\nuntil menu\nwait 2\npress enter\nuntil play\ndown tab\ndown enter\nwait 210\n"
    "up tab\nup enter\nstate fired.json\nwait 1000000\n";

struct SoundRunResult {
    Heard heard;
    std::string soundLog;
    std::string programLog;
};

SoundRunResult flyAndFire(const fs::path& dir, const VirtualDisplay& display, const std::vector<std::string>& extra,
                          const std::string& name) {
    std::vector<std::string> environment = display.environment();
    environment.push_back("SDL_AUDIODRIVER=disk");
    environment.push_back("SDL_DISKAUDIOFILE=" + (dir / (name + ".raw")).string());
    std::vector<std::string> args = {RVX_PROGRAM, "--data", "data", "--script", "match.txt", "--sound-log",
                                     name + ".txt"};
    args.insert(args.end(), extra.begin(), extra.end());
    fs::remove(dir / "fired.json");
    Child game(args, environment, dir, dir / (name + ".log"));
    eventually(60s, [&] { return fs::exists(dir / "fired.json"); });
    // A little more, for the device to take the last of it.
    std::this_thread::sleep_for(300ms);
    return {heardIn(dir / (name + ".raw")), readFile(dir / (name + ".txt")), readFile(dir / (name + ".log"))};
}

TEST(WindowSound, AMatchFlownAndFiredIsHeardAndAMutedOneIsNot) {
    RVX_REQUIRE_WINDOW_TOOLS();
    const fs::path dir = scratchDir("window-sound");
    copyOfBundledData(dir);
    writeFile(dir / "match.txt", FiringMatch);
    VirtualDisplay display(dir);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start: " << readFile(dir / "xvfb.log");

    const SoundRunResult loud = flyAndFire(dir, display, {}, "loud");
    EXPECT_NE(loud.soundLog.find(" shot 1\n"), std::string::npos) << loud.soundLog;
    EXPECT_NE(loud.soundLog.find(" shot 2\n"), std::string::npos) << loud.soundLog;
    // Three seconds of 44,100 stereo frames, and more for the way there.
    EXPECT_GT(loud.heard.bytes, 3u * 44100 * 4) << loud.programLog;
    EXPECT_GT(loud.heard.loudest, 1000) << "the match was not heard";
    EXPECT_LT(loud.heard.loudest, 32767) << "the mix reached full scale";
    EXPECT_EQ(loud.programLog.find("no sound"), std::string::npos) << loud.programLog;

    const SoundRunResult muted = flyAndFire(dir, display, {"--mute"}, "muted");
    // The window's clock mixes the time of day into the match, so the events are like, not the same.
    EXPECT_NE(muted.soundLog.find(" shot 1\n"), std::string::npos) << "muted, the events still happen";
    EXPECT_GT(muted.heard.bytes, 0u);
    EXPECT_EQ(muted.heard.loudest, 0);
}

TEST(WindowSound, F8TurnsSoundOffAndTheNextStartKeepsIt) {
    RVX_REQUIRE_WINDOW_TOOLS();
    const fs::path dir = scratchDir("window-sound-key");
    const fs::path data = copyOfBundledData(dir);
    VirtualDisplay display(dir);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start: " << readFile(dir / "xvfb.log");
    std::vector<std::string> environment = display.environment();
    environment.push_back("SDL_AUDIODRIVER=disk");
    environment.push_back("SDL_DISKAUDIOFILE=" + (dir / "key.raw").string());
    {
        Child game({RVX_PROGRAM, "--data", "data"}, environment, dir, dir / "key.log");
        GameWindow window(display);
        std::string why;
        ASSERT_TRUE(window.find(why)) << why << readFile(dir / "key.log");
        window.tap("F8");
        EXPECT_TRUE(eventually(10s, [&] { return readFile(data / "rvxsound.ini") == "sound off\n"; }))
            << readFile(dir / "key.log");
        window.tap("F8");
        EXPECT_TRUE(eventually(10s, [&] { return readFile(data / "rvxsound.ini") == "sound on\n"; }));
        window.tap("F8");
        EXPECT_TRUE(eventually(10s, [&] { return readFile(data / "rvxsound.ini") == "sound off\n"; }));
    }
    // Started again: silent, as the player left it.
    writeFile(dir / "match.txt", FiringMatch);
    const SoundRunResult next = flyAndFire(dir, display, {}, "next");
    EXPECT_NE(next.soundLog.find(" shot 1\n"), std::string::npos) << next.soundLog;
    EXPECT_EQ(next.heard.loudest, 0) << "the choice of the last run was not kept";
}

// Where no sound device can be reached, the game says so once and plays on; no audio library
// speaks before it.
TEST(WindowSound, WithoutASoundDeviceOneLineSaysSoAndTheGamePlaysOn) {
    RVX_REQUIRE_WINDOW_TOOLS();
    if (fs::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound device";
    const fs::path dir = scratchDir("window-no-sound");
    copyOfBundledData(dir);
    writeFile(dir / "menu.txt", "until title\npress enter\nuntil menu\nwait 5\nstate menu.json\nend\n");
    VirtualDisplay display(dir);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start: " << readFile(dir / "xvfb.log");
    std::vector<std::string> environment = display.environment();
    environment.push_back("SDL_AUDIODRIVER=");  // empty: choose as a player's machine would
    Child game({RVX_PROGRAM, "--data", "data", "--script", "menu.txt"}, environment, dir, dir / "rotorvex.log");
    const std::optional<int> exitCode = game.waitFor(60s);
    ASSERT_TRUE(exitCode) << readFile(dir / "rotorvex.log");
    EXPECT_EQ(*exitCode, 0);
    EXPECT_TRUE(fs::exists(dir / "menu.json")) << "the game did not play on";
    EXPECT_EQ(readFile(dir / "rotorvex.log"), "rotorvex: no sound (no audio device); the game plays on silently\n");
}

}  // namespace
}  // namespace rvx::test
