// The computer players in the window: the title names them, and a window run of two computers,
// recorded, replays headless to the same state.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program.h"
#include "window/replay_script.h"
#include "window/window_harness.h"

namespace rvx::test {
namespace {

namespace fs = std::filesystem;

// Both tests run the real program on a virtual X display of their own and judge it from outside:
// by its window title, its exit code and the files it writes. The first starts the program once
// per option set and reads the title with xdotool. The second chains its steps through files in
// one directory: a scripted window run writes a recording and a state, the recording gains
// commands at the pass of that state, and a headless run of it must write an identical state.
TEST(WindowComputer, TheTitleNamesThePlayersTheComputerFlies) {
    RVX_REQUIRE_WINDOW_TOOLS();
    const fs::path dir = scratchDir("window-title");
    VirtualDisplay display(dir);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start: " << readFile(dir / "xvfb.log");
    struct Case {
        std::vector<std::string> options;
        std::string title;
    };
    // The last case leaves the level off for player 2, which must mean normal.
    const Case cases[] = {
        {{}, "Rotorvex 2"},
        {{"--computer", "2:hard"}, "Rotorvex 2 - player 2: computer (hard)"},
        {{"--computer", "1:easy,2"}, "Rotorvex 2 - player 1: computer (easy), player 2: computer (normal)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        std::vector<std::string> args = {RVX_PROGRAM, "--key-test"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        Child game(args, display.environment(), dir, dir / "rotorvex.log");
        ASSERT_TRUE(game.started());
        GameWindow window(display);
        std::string why;
        ASSERT_TRUE(window.find(why)) << "no window appeared: " << why << readFile(dir / "rotorvex.log");
        // The command's output can end in a newline that is no part of the title.
        std::string title = window.run("xdotool getwindowname " + window.id()).output;
        while (!title.empty() && title.back() == '\n') title.pop_back();
        EXPECT_EQ(title, c.title);
        // A terminated game must still end with code 0, within 10 seconds; an empty exit code
        // means that it has not ended.
        game.terminate();
        const std::optional<int> exitCode = game.waitFor(10s);
        ASSERT_TRUE(exitCode) << "rotorvex did not end";
        EXPECT_EQ(*exitCode, 0) << readFile(dir / "rotorvex.log");
    }
}

TEST(WindowComputer, TwoComputersRecordedInTheWindowReplayHeadlessToTheSameState) {
    RVX_REQUIRE_WINDOW_TOOLS();
    const fs::path dir = scratchDir("window-computer");
    copyOfBundledData(dir);
    writeFile(dir / "match.txt",
              "until title\npress enter\nuntil menu\nwait 3\npress enter\nuntil play\nwait 300\nstate window.json\nend\n");
    VirtualDisplay display(dir);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start: " << readFile(dir / "xvfb.log");
    Child game({RVX_PROGRAM, "--data", "data", "--computer", "1:hard,2:easy", "--script", "match.txt", "--record",
                "recording.txt"},
               display.environment(), dir, dir / "rotorvex.log");
    ASSERT_TRUE(game.started());
    const std::optional<int> exitCode = game.waitFor(60s);
    ASSERT_TRUE(exitCode) << "the match did not end";
    ASSERT_EQ(*exitCode, 0) << readFile(dir / "rotorvex.log");

    // The script never touches the arrows: those in the recording are the computer's.
    const std::string recording = readFile(dir / "recording.txt");
    bool arrows = false;
    for (const char* key : {"up", "down", "left", "right"}) {
        // The newlines on both sides make it a whole command line: the first word is the action
        // and the second the key, so "down down" is the down arrow pressed.
        arrows = arrows || recording.find("\ndown " + std::string(key) + "\n") != std::string::npos;
    }
    EXPECT_TRUE(arrows) << "player 2 never flew:\n" << recording;
    const long lastPass = passOfState(readFile(dir / "window.json"));
    ASSERT_GT(lastPass, 300);
    // The headless state has to be taken at the very pass of the window's, or the two would differ
    // by the passes between.
    writeFile(dir / "replay.txt", withCommandsAt(recording, {{lastPass, {"state headless.json", "end"}}}));
    const ProgramRun replay = runRotorvex({"--headless", "--data", "data", "--script", "replay.txt"}, dir);
    ASSERT_EQ(replay.exitCode, 0) << replay.errorText;
    EXPECT_EQ(readFile(dir / "headless.json"), readFile(dir / "window.json"));
}

}  // namespace
}  // namespace rvx::test
