// The computer's keys in a headless run: pressed after the script, recorded like anyone's, and the
// recording, clock settings in the middle of a pass included, replays the run key for key.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/errors.h"
#include "platform/headless/headless_platform.h"
#include "support/program.h"

namespace rvx::test {
namespace {

constexpr int Passes = 24;

Scene sceneOfPass(int pass) { return pass < 2 || (pass >= 11 && pass < 15) ? Scene::menu : Scene::play; }

struct PassByPass {
    std::vector<std::array<bool, KeyCount>> held;  // after each pass
    std::vector<double> timeOfDay;
};

PassByPass drive(HeadlessPlatform& platform) {
    PassByPass run;
    KeyTable keys;
    for (int pass = 0; pass < Passes; ++pass) {
        platform.pass(sceneOfPass(pass), keys);
        run.held.push_back(keys.held);
        run.timeOfDay.push_back(platform.timeOfDay());
        platform.sleepUntil((pass + 1) / RetraceHz);
    }
    return run;
}

HeadlessOptions optionsFor(const std::string& script, const std::filesystem::path& dir) {
    ScriptParse parse = parseScript(script);
    EXPECT_TRUE(parse.ok()) << parse.error;
    HeadlessOptions options;
    options.script = std::move(parse.commands);
    options.scriptName = "script";
    options.baseDir = dir.string();
    return options;
}

TEST(ComputerKeys, PressedAfterTheScriptRecordedAndReplayedExactly) {
    const auto dir = scratchDir("computer-keys");
    // People hold A and Up; clocks are set between key changes of one pass, in play and in the menu.
    const std::string script =
        "down a\ndown up\nwait 3\ndown enter\nclock 1000.5\nup a\nwait 3\nclock 2000\nup up\ndown right\n"
        "wait 6\nup enter\nclock 3000.25\ndown up\nwait 3\nup right\nwait 100\n";
    HeadlessOptions options = optionsFor(script, dir);
    options.recordPath = (dir / "recording.txt").string();
    // A computer flying player 2: in play it holds Up on even passes, Enter from its fourth play
    // pass on, and never Right; elsewhere it gives its keys back.
    std::vector<bool> sawA(Passes);
    int pass = 0, playPasses = 0;
    options.computerKeys = [&](Scene scene, KeyTable& keys) {
        sawA[static_cast<std::size_t>(pass)] = keys.held[scancode::a];
        if (scene == Scene::play) {
            keys.takeOver(scancode::up, pass % 2 == 0);
            keys.takeOver(scancode::enter, ++playPasses >= 4);
            keys.takeOver(scancode::right, false);
        } else {
            keys.giveBack();
        }
        ++pass;
    };
    HeadlessPlatform first(std::move(options));
    const PassByPass recorded = drive(first);

    // The computer saw the script's changes of the same pass.
    EXPECT_TRUE(sawA[0]);
    EXPECT_TRUE(sawA[2]);
    EXPECT_FALSE(sawA[3]);
    // In play the table holds the computer's keys; in the menu the people's (Up and Right held).
    EXPECT_TRUE(recorded.held[4][scancode::up]);
    EXPECT_FALSE(recorded.held[5][scancode::up]);
    EXPECT_TRUE(recorded.held[8][scancode::enter]);
    EXPECT_FALSE(recorded.held[8][scancode::right]);
    EXPECT_TRUE(recorded.held[11][scancode::right]);
    EXPECT_FALSE(recorded.held[11][scancode::up]);
    EXPECT_TRUE(recorded.held[13][scancode::up]);
    EXPECT_FALSE(recorded.held[13][scancode::enter]);
    EXPECT_TRUE(recorded.held[16][scancode::up]);
    EXPECT_TRUE(recorded.held[16][scancode::enter]);

    // Without the computer, the recording gives the same keys and clock at every pass.
    HeadlessPlatform replay(optionsFor(readFile(dir / "recording.txt") + "wait 100\n", dir));
    const PassByPass replayed = drive(replay);
    for (int p = 0; p < Passes; ++p) {
        EXPECT_EQ(replayed.held[p], recorded.held[p]) << "pass " << p;
        EXPECT_EQ(replayed.timeOfDay[p], recorded.timeOfDay[p]) << "pass " << p;
    }
}

}  // namespace
}  // namespace rvx::test
