// The pilot's own flight model against the real frame: the same keys give the same helicopter,
// world limits and wall put-back included.
#include <gtest/gtest.h>

#include <string>

#include "bot/perception.h"
#include "bot/pilot_random.h"
#include "bot/rollout.h"
#include "match/flight.h"
#include "match/frame.h"
#include "support/play_fixture.h"

namespace rvx::test {
namespace {

using bot::StickKeys;

class RolloutTest : public ::testing::Test, public PlayFixture {
protected:
    RolloutTest() {
        // No re-entries: the flight model leaves energy to the match.
        game.frontEnd.settings.collisionDamage = 0;
    }
    void press(int p, StickKeys keys) {
        const FlightKeys& k = p == 0 ? player1Keys : player2Keys;
        hold(k.left, keys.left);
        hold(k.right, keys.right);
        hold(k.up, keys.up);
        hold(k.down, keys.down);
    }
    // One frame both ways; the model's helicopters must be the frame's, field by field.
    void frameBothWays(StickKeys one, StickKeys two, const std::string& where) {
        const bot::WallGrid walls = bot::perceive(game, 0).walls;
        Player model[2] = {player(0), player(1)};
        const bool contact[2] = {bot::flyOneFrame(model[0], one, walls), bot::flyOneFrame(model[1], two, walls)};
        const Player before[2] = {player(0), player(1)};
        const StickKeys pressed[2] = {one, two};
        press(0, one);
        press(1, two);
        playFrame(game);
        for (int p = 0; p < 2; ++p) {
            SCOPED_TRACE(where + ", player " + std::to_string(p + 1));
            const Player& real = player(p);
            ASSERT_EQ(model[p].x10, real.x10);
            ASSERT_EQ(model[p].y10, real.y10);
            ASSERT_EQ(model[p].vx, real.vx);
            ASSERT_EQ(model[p].vy, real.vy);
            ASSERT_EQ(model[p].px, real.px);
            ASSERT_EQ(model[p].py, real.py);
            ASSERT_EQ(model[p].facing, real.facing);
            // A contact is what the frame's wall test did: it put the helicopter back.
            const bool putBack = real.x10 == before[p].x10 && real.y10 == before[p].y10 && real.vx == 0 && real.vy == 0 &&
                                 (before[p].vx != 0 || before[p].vy != 0 || !(pressed[p] == StickKeys{}));
            if (contact[p]) {
                ASSERT_TRUE(putBack);
            }
        }
    }
};

TEST_F(RolloutTest, RandomKeysFlyAsTheFrameFliesThemAmongWallsAndWorldEdges) {
    // A walled room in the middle, a pillar, a diagonal pair of tiles, and the world's edges.
    for (int c = 30; c <= 50; ++c) {
        solid(c, 15);
        solid(c, 35);
    }
    for (int r = 15; r <= 35; ++r) {
        if (r < 24 || r > 26) solid(30, r);
        solid(50, r);
    }
    solid(10, 10);
    solid(11, 11);
    solid(70, 40);
    place(0, 3200, 2000);
    place(1, 200, 200);
    bot::PilotRandom random(7);
    auto randomKeys = [&] {
        return StickKeys{random.uniform() < 0.4, random.uniform() < 0.4, random.uniform() < 0.4, random.uniform() < 0.4};
    };
    StickKeys one, two;
    int contacts = 0;
    for (int frame = 0; frame < 6000; ++frame) {
        // Keys held a while, as a player holds them, so that full speed and the edges are reached.
        if (frame % 17 == 0) one = randomKeys();
        if (frame % 23 == 0) two = randomKeys();
        const bot::WallGrid walls = bot::perceive(game, 0).walls;
        Player probe = player(0);
        contacts += bot::flyOneFrame(probe, one, walls) ? 1 : 0;
        frameBothWays(one, two, "frame " + std::to_string(frame));
        if (HasFatalFailure()) return;
    }
    // The run went where it was meant to: into walls.
    EXPECT_GT(contacts, 10);
}

TEST_F(RolloutTest, EdgesAndWallsCaseByCase) {
    struct Case {
        const char* what;
        int x10, y10, vx, vy;
        StickKeys keys;
    };
    for (int r = 0; r < 50; ++r) solid(40, r);  // pixels 320-327
    const Case cases[] = {
        {"onto the left edge exactly", 40, 2000, -40, 0, {}},
        {"past the left edge", 30, 2000, -60, 0, {true, false, false, false}},
        {"past the bottom edge", 3000, 3980, 0, 60, {false, false, false, true}},
        {"past the right edge and the top", 6380, 20, 56, -56, {false, true, true, false}},
        {"into the wall at full speed", 3170, 2000, 60, 0, {false, true, false, false}},
        {"beside the wall, not into it", 3190, 2000, 0, 60, {false, false, false, true}},
        {"out of the wall's far side", 3340, 2000, -60, 0, {true, false, false, false}},
        {"both horizontal keys", 2000, 2000, -20, 0, {true, true, false, false}},
    };
    for (const Case& c : cases) {
        place(0, c.x10, c.y10);
        player(0).vx = c.vx;
        player(0).vy = c.vy;
        place(1, 5000, 500);
        frameBothWays(c.keys, {}, c.what);
        if (HasFatalFailure()) return;
    }
}

TEST_F(RolloutTest, ABrakedRolloutComesToRestWhereTheFrameWould) {
    place(0, 1000, 1000);
    player(0).vx = 60;
    player(0).vy = -32;
    const bot::WallGrid walls = bot::perceive(game, 0).walls;
    const bot::Intent intent{bot::Push::positive, bot::Push::negative};
    const bot::Rollout r = bot::rollOut(player(0), intent, 3, bot::SpeedCap{}, walls);
    ASSERT_TRUE(r.safe());
    // The same keys, frame by frame, through the real frame.
    for (int f = 0; f < r.frames; ++f) {
        const StickKeys keys = bot::keysFor(f < 3 ? intent : bot::Intent{bot::Push::brake, bot::Push::brake}, player(0), {});
        frameBothWays(keys, {}, "frame " + std::to_string(f));
        ASSERT_EQ(player(0).px, r.path[f].x);
        ASSERT_EQ(player(0).py, r.path[f].y);
    }
    EXPECT_EQ(player(0).vx, 0);
    EXPECT_EQ(player(0).vy, 0);
    EXPECT_EQ(player(0).x10, r.atRest.x10);
    EXPECT_EQ(player(0).y10, r.atRest.y10);
}

}  // namespace
}  // namespace rvx::test
