// --replay in the window: a recording plays back at the pace of its retrace waits, deaf to the
// keyboard, and reaches the state a headless run of it reaches.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "support/program.h"
#include "window/replay_script.h"
#include "window/window_harness.h"

namespace rvx::test {
namespace {

namespace fs = std::filesystem;

// Frames of the match in the recording; each waits for one retrace with the shipped settings.
constexpr int MatchFrames = 300;

TEST(WindowReplay, PlaysARecordingAtItsOwnPaceDeafToTheKeyboardToTheSameState) {
    RVX_REQUIRE_WINDOW_TOOLS();
    const fs::path dir = scratchDir("window-replay");
    copyOfBundledData(dir);

    // A match of both players flying and firing, recorded headless.
    writeFile(dir / "match.txt",
              "until title\npress enter\nuntil menu\nwait 3\npress enter\nuntil play\n"
              "down d\ndown s\ndown tab\ndown left\ndown enter\nwait " + std::to_string(MatchFrames) + "\n"
              "up d\nup s\nup tab\nup left\nup enter\nwait 2\nstate headless.json\nend\n");
    const ProgramRun recorded =
        runRotorvex({"--headless", "--data", "data", "--script", "match.txt", "--record", "recording.txt"}, dir);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.errorText;
    const long lastPass = passOfState(readFile(dir / "headless.json"));
    ASSERT_GT(lastPass, MatchFrames);
    writeFile(dir / "replay.txt",
              withCommandsAt(readFile(dir / "recording.txt"), {{lastPass, {"state window.json", "end"}}}));

    VirtualDisplay display(dir);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start: " << readFile(dir / "xvfb.log");
    const auto started = std::chrono::steady_clock::now();
    Child game({RVX_PROGRAM, "--data", "data", "--replay", "replay.txt"}, display.environment(), dir,
               dir / "rotorvex.log");
    ASSERT_TRUE(game.started());
    GameWindow window(display);
    std::string why;
    ASSERT_TRUE(window.find(why)) << "no window appeared: " << why << readFile(dir / "rotorvex.log");

    // Keys pressed at the window while it replays the match change nothing.
    std::this_thread::sleep_for(2500ms);
    for (const char* key : {"Escape", "Up", "w", "Return"}) window.keyDown(key);
    std::this_thread::sleep_for(1s);
    for (const char* key : {"Escape", "Up", "w", "Return"}) window.keyUp(key);

    const std::optional<int> exitCode = game.waitFor(60s);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(exitCode) << "the replay did not end";
    EXPECT_EQ(*exitCode, 0) << readFile(dir / "rotorvex.log");
    EXPECT_EQ(readFile(dir / "window.json"), readFile(dir / "headless.json"));
    // Not run as fast as it can go: the match alone waits for a retrace every frame.
    EXPECT_GE(seconds, MatchFrames / RetraceHz);
}

}  // namespace
}  // namespace rvx::test
