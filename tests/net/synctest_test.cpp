// A frame must be a pure function of the saved state and both inputs: played, then rolled back
// eight frames and played again, every frame, it must come out the same to the last bit. On the
// net clock it does, on every bundled level in every mode; on the wall clock it must not, or the
// check would prove nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "match/frame.h"
#include "net/net_frame.h"
#include "net/snapshot.h"
#include "support/program.h"
#include "net_game.h"

namespace rvx::test {
namespace {

constexpr int SyncFrames = 1000;
constexpr int Depth = net::PredictionLimit;

struct SyncOutcome {
    int mismatches = 0;
    int firstMismatch = -1;
    int goalMoves = 0;  // times the goal went somewhere else: each read the time of day
};

// Plays `frames` frames; after each, goes back Depth frames and plays them again. play(frame, a,
// b) plays one frame on the game.
template <class Play>
SyncOutcome rollBackEveryFrame(NetGame& g, net::Simulation& sim, Play play, int frames) {
    SyncOutcome out;
    Pilot pilots[2] = {Pilot(11), Pilot(12)};
    std::vector<std::pair<net::Input, net::Input>> inputs;
    int goalX = g.game.match.goalX, goalY = g.game.match.goalY;
    for (int f = 0; f < frames; ++f) {
        inputs.emplace_back(pilots[0].next(g.game, 0), pilots[1].next(g.game, 1));
        sim.saveState(f % net::StateSlots);
        play(f, inputs.back().first, inputs.back().second);
        const std::uint64_t first = net::checksumOf(net::takeSnapshot(g.game));
        const bool moved = g.game.match.goalX != goalX || g.game.match.goalY != goalY;
        if (moved && (g.game.frontEnd.gameMode == 2 || !g.game.match.flagCarried)) ++out.goalMoves;
        goalX = g.game.match.goalX;
        goalY = g.game.match.goalY;
        if (f < Depth) continue;
        sim.loadState((f - Depth + 1) % net::StateSlots);
        for (int r = f - Depth + 1; r <= f; ++r) {
            sim.saveState(r % net::StateSlots);
            play(r, inputs[static_cast<std::size_t>(r)].first, inputs[static_cast<std::size_t>(r)].second);
        }
        if (net::checksumOf(net::takeSnapshot(g.game)) != first) {
            if (out.firstMismatch < 0) out.firstMismatch = f;
            ++out.mismatches;
        }
    }
    return out;
}

struct SyncCase {
    int level;
    int mode;
    bool effect;
};

std::vector<SyncCase> everyLevelModeAndEffect() {
    std::vector<SyncCase> cases;
    const int levels = static_cast<int>(bundledLevels().size());
    for (int level = 0; level < levels; ++level) {
        for (int mode = 0; mode < 4; ++mode) {
            for (bool effect : {false, true}) cases.push_back({level, mode, effect});
        }
    }
    return cases;
}

class Synctest : public ::testing::TestWithParam<SyncCase> {};

TEST_P(Synctest, RollingBackEightFramesEveryFrameChangesNothing) {
    const SyncCase c = GetParam();
    const BundledLevel level = bundledLevels().at(static_cast<std::size_t>(c.level));
    NetGame g;
    const net::MatchSetup setup = setupOf(level.tiles, c.mode, c.effect);
    ASSERT_TRUE(net::startNetMatch(g.game, g.platform, setup));
    net::GameSimulation sim(g.game, g.platform, setup.startTime, 1);
    const SyncOutcome out = rollBackEveryFrame(
        g, sim, [&](int f, net::Input a, net::Input b) { sim.advanceFrame(f, a, b, false); }, SyncFrames);
    EXPECT_EQ(out.mismatches, 0) << level.name << ", first at frame " << out.firstMismatch;
}

std::string caseName(const ::testing::TestParamInfo<SyncCase>& p) {
    static const char* const modes[] = {"Deathmatch", "Chase", "Race", "CaptureTheFlag"};
    return "Level" + std::to_string(p.param.level) + "_" + modes[p.param.mode] + (p.param.effect ? "_Effect" : "");
}

INSTANTIATE_TEST_SUITE_P(EveryBundledLevel, Synctest, ::testing::ValuesIn(everyLevelModeAndEffect()), caseName);

// The hazard the net clock removes: frames that read the machine's clock.
double wallClock() {
    using namespace std::chrono;
    return std::fmod(duration<double>(system_clock::now().time_since_epoch()).count(), 86400.0);
}

TEST(Synctest, CatchesFramesThatReadTheWallClock) {
    for (int mode : {2, 3}) {
        NetGame g;
        const net::MatchSetup setup = setupOf(boxArena(), mode, false);
        ASSERT_TRUE(net::startNetMatch(g.game, g.platform, setup));
        net::GameSimulation sim(g.game, g.platform, setup.startTime, 1);
        std::array<bool, KeyCount> held{};
        const SyncOutcome out = rollBackEveryFrame(
            g, sim,
            [&](int, net::Input a, net::Input b) {
                net::frameKeys(a, b, held);
                g.game.kit.keys().held = held;
                // The mode rules read the time of day through the kit's platform; the real
                // clock moves between the first play and the replay.
                g.platform.setClock(wallClock());
                playFrame(g.game);
                g.platform.setClock(std::nullopt);
            },
            300);
        EXPECT_GT(out.goalMoves, 10) << "mode " << mode << ": the goal never moved, so the clock was never read";
        EXPECT_GT(out.mismatches, 0) << "mode " << mode;
    }
}

TEST(Synctest, TheSmallArenaReadsTheClockEveryFewFramesOnTheNetClock) {
    // The arena the wall-clock test relies on, on the net clock: many goal moves, no mismatch.
    for (int mode : {2, 3}) {
        NetGame g;
        const net::MatchSetup setup = setupOf(boxArena(), mode, true);
        ASSERT_TRUE(net::startNetMatch(g.game, g.platform, setup));
        net::GameSimulation sim(g.game, g.platform, setup.startTime, 1);
        const SyncOutcome out = rollBackEveryFrame(
            g, sim, [&](int f, net::Input a, net::Input b) { sim.advanceFrame(f, a, b, false); }, 300);
        EXPECT_GT(out.goalMoves, 10) << "mode " << mode;
        EXPECT_EQ(out.mismatches, 0) << "mode " << mode << ", first at frame " << out.firstMismatch;
    }
}

}  // namespace
}  // namespace rvx::test
