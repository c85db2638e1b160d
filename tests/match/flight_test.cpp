// Flight through the real frame: keys, the speed limit, the world limits and whole pixels.
#include <gtest/gtest.h>

#include "match/frame.h"
#include "support/play_fixture.h"

namespace rvx::test {
namespace {

// Each test places the helicopters, sets speeds or holds keys, plays whole frames and reads the
// players back. Positions x10, y10 and speeds are in tenths of a pixel; px and py are whole
// pixels.
class FlightTest : public ::testing::Test, public PlayFixture {
protected:
    // The held keys stay as they are for all n frames. playFrame's result is dropped: it turns
    // true on Escape, which no test here holds.
    void frames(int n) {
        for (int i = 0; i < n; ++i) playFrame(game);
    }
};

TEST_F(FlightTest, HeldKeyReachesTheLimitInFifteenFramesAndStaysThere) {
    place(0, 1000, 2000);
    place(1, 5000, 2000);
    hold(scancode::d);
    hold(scancode::up);
    // Each frame adds 4 to the speed, so 14 frames give 56 and the fifteenth reaches 60.
    frames(14);
    EXPECT_EQ(player(0).vx, 56);
    EXPECT_EQ(player(1).vy, -56);
    frames(1);
    EXPECT_EQ(player(0).vx, 60);
    // The speed changes before the move: 4 + 8 + ... + 60 = 480. Moving first would give 420.
    EXPECT_EQ(player(0).x10, 1000 + 480);
    EXPECT_EQ(player(1).vy, -60);
    frames(5);
    EXPECT_EQ(player(0).vx, 60);
    EXPECT_EQ(player(0).x10, 1000 + 480 + 300);
    EXPECT_EQ(player(0).px, 178);
    EXPECT_EQ(player(1).y10, 2000 - 780);
    EXPECT_EQ(player(1).vx, 0);
    // Released, the helicopters drift on.
    hold(scancode::d, false);
    hold(scancode::up, false);
    frames(3);
    EXPECT_EQ(player(0).vx, 60);
    EXPECT_EQ(player(0).x10, 1780 + 180);
    EXPECT_EQ(player(1).vy, -60);
}

TEST_F(FlightTest, OppositeKeysCancelAndLeaveTheHelicopterFacingRight) {
    place(0, 3000, 2000);
    place(1, 3000, 2000);
    // Starting speeds other than 0 tell cancelling apart from braking; two frames at -20 give the
    // -40 below.
    player(0).vx = -20;
    player(0).vy = 12;
    hold(scancode::a);
    hold(scancode::d);
    hold(scancode::w);
    hold(scancode::s);
    hold(scancode::right);
    frames(2);
    EXPECT_EQ(player(0).vx, -20);
    EXPECT_EQ(player(0).vy, 12);
    // Facing follows the keys, not the speed: he is still drifting left here.
    EXPECT_EQ(player(0).facing, 1);
    EXPECT_EQ(player(0).x10, 3000 - 40);
    EXPECT_EQ(player(1).facing, 1);
    hold(scancode::right, false);
    hold(scancode::left);
    frames(1);
    EXPECT_EQ(player(1).facing, 0);
}

TEST_F(FlightTest, LeftForOneFrameFromX10Of100) {
    place(0, 100, 100);
    hold(scancode::a);
    frames(1);
    EXPECT_EQ(player(0).x10, 96);
    // The division drops the fraction, so 9.6 pixels becomes 9.
    EXPECT_EQ(player(0).px, 9);
    EXPECT_EQ(player(0).vx, -4);
    EXPECT_EQ(player(0).facing, 0);
}

TEST_F(FlightTest, EachWorldLimitStopsOnlyItsOwnAxis) {
    // In the first row 20 - 60 = -40 is past the left limit, so x10 and vx become 0, while y10
    // runs on to 2000 + 40.
    struct Case {
        int x10, y10, vx, vy;
        int key;
        int x10After, y10After, vxAfter, vyAfter, pxAfter, pyAfter;
    };
    // The velocity after the key, toward one limit and along it, and the positions at the limit.
    const Case cases[] = {
        {20, 2000, -60, 40, scancode::a, 0, 2040, 0, 40, 0, 204},
        {3000, 30, 40, -60, scancode::w, 3040, 0, 40, 0, 304, 0},
        {6370, 2000, 60, -40, scancode::d, 6390, 1960, 0, -40, 639, 196},
        {3000, 3960, -40, 60, scancode::s, 2960, 3990, -40, 0, 296, 399},
        {0, 0, 0, 0, scancode::a, 0, 0, 0, 0, 0, 0},
        {6390, 3990, 60, 60, scancode::s, 6390, 3990, 0, 0, 639, 399},
        {9, 9, 0, 0, scancode::h, 9, 9, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        place(0, c.x10, c.y10);
        player(0).vx = c.vx;
        player(0).vy = c.vy;
        hold(c.key);
        // The key stays down, so a stopped axis is pushed at its limit again and must read 0 in
        // all three frames.
        for (int frame = 0; frame < 3; ++frame) {
            playFrame(game);
            const Player& p = player(0);
            EXPECT_EQ(p.vx, c.vxAfter) << c.x10 << "," << c.y10;
            EXPECT_EQ(p.vy, c.vyAfter) << c.x10 << "," << c.y10;
            if (frame == 0) {
                EXPECT_EQ(p.x10, c.x10After) << c.x10 << "," << c.y10;
                EXPECT_EQ(p.y10, c.y10After) << c.x10 << "," << c.y10;
                EXPECT_EQ(p.px, c.pxAfter) << c.x10 << "," << c.y10;
                EXPECT_EQ(p.py, c.pyAfter) << c.x10 << "," << c.y10;
            }
            // The free axis goes on drifting; the limited one holds.
            if (c.vxAfter == 0) {
                EXPECT_EQ(p.x10, c.x10After);
            }
            if (c.vyAfter == 0) {
                EXPECT_EQ(p.y10, c.y10After);
            }
        }
        // A key stays held until released; left down, it would steer the next case too.
        hold(c.key, false);
    }
}

// Only a position past a limit is held: one that lands exactly on it keeps its speed, and is
// stopped the frame after, when it would pass the limit.
TEST_F(FlightTest, LandingExactlyOnAWorldLimitKeepsTheSpeed) {
    // One frame's move ends on a limit. The last row reaches two at once: 6336 + 54 = 6390 and
    // 3936 + 54 = 3990.
    struct Case {
        int x10, y10, vx, vy;
    };
    const Case cases[] = {
        {60, 2000, -60, 0},
        {6330, 2000, 60, 0},
        {3000, 60, 0, -60},
        {3000, 3930, 0, 60},
        {6336, 3936, 54, 54},
    };
    for (const Case& c : cases) {
        place(0, c.x10, c.y10);
        player(0).vx = c.vx;
        player(0).vy = c.vy;
        playFrame(game);
        const Player& p = player(0);
        const int x10 = c.x10 + c.vx;
        const int y10 = c.y10 + c.vy;
        // Checks the table itself: a row that lands on no limit would not exercise the rule.
        EXPECT_TRUE(x10 == 0 || x10 == 6390 || y10 == 0 || y10 == 3990);
        EXPECT_EQ(p.x10, x10) << c.x10 << "," << c.y10;
        EXPECT_EQ(p.y10, y10) << c.x10 << "," << c.y10;
        EXPECT_EQ(p.vx, c.vx) << c.x10 << "," << c.y10;
        EXPECT_EQ(p.vy, c.vy) << c.x10 << "," << c.y10;
        EXPECT_EQ(p.px, x10 / 10);
        EXPECT_EQ(p.py, y10 / 10);
        playFrame(game);
        // p is a reference, so it now shows the second frame: 6390 + 60 would pass the limit, so
        // the position holds.
        EXPECT_EQ(p.x10, x10) << c.x10 << "," << c.y10;
        EXPECT_EQ(p.y10, y10) << c.x10 << "," << c.y10;
        // Both speeds are 0 in every row, because an axis away from its limits started with none.
        EXPECT_EQ(p.vx, 0);
        EXPECT_EQ(p.vy, 0);
    }
}

}  // namespace
}  // namespace rvx::test
