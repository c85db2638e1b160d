// Walls, overlap boxes, re-entry and the previous-frame copy, through the real frame.
#include <gtest/gtest.h>

#include "match/collisions.h"
#include "match/frame.h"
#include "support/play_fixture.h"

namespace rvx::test {
namespace {

class CollisionTest : public ::testing::Test, public PlayFixture {
protected:
    void frames(int n) {
        for (int i = 0; i < n; ++i) playFrame(game);
    }
};

TEST_F(CollisionTest, FullSpeedCannotPassAOneTileWall) {
    // Column 40 (pixels 320-327) solid from top to bottom; every approach phase at 60 a frame.
    for (int row = 0; row < 50; ++row) solid(40, row);
    for (int offset = 0; offset < 60; ++offset) {
        place(0, 2900 + offset, 2000);
        player(0).vx = 60;
        hold(scancode::d);
        for (int frame = 0; frame < 40; ++frame) {
            playFrame(game);
            ASSERT_LT(player(0).px, 320) << "offset " << offset << " frame " << frame;
        }
        EXPECT_LT(player(0).energy, 72 - 20) << offset;
        hold(scancode::d, false);
    }
}

TEST_F(CollisionTest, TilesTouchingAtACornerLetADiagonalThrough) {
    solid(21, 20);
    solid(20, 21);
    place(0, 1660, 1660);  // cell (20, 20); the next frame's point, (172, 172), is in cell (21, 21)
    player(0).vx = player(0).vy = 60;
    frames(1);
    EXPECT_EQ(player(0).px, 172);
    EXPECT_EQ(player(0).py, 172);
    EXPECT_EQ(player(0).vx, 60);
    EXPECT_EQ(player(0).energy, 72);
    // Landing on a solid one stops it.
    solid(22, 22);
    frames(1);
    EXPECT_EQ(player(0).px, 172);
    EXPECT_EQ(player(0).x10, 1720);
    EXPECT_EQ(player(0).vx, 0);
    EXPECT_EQ(player(0).vy, 0);
}

TEST_F(CollisionTest, ContactPutsTheHelicopterBackStopsItAndCostsOneWithDamageOn) {
    // A wall below; flying right along it and slightly toward it.
    for (int column = 0; column < 80; ++column) solid(column, 30);  // pixels 240-247
    // Any value but 0 is on, the -1 of a hand-edited truth value too.
    for (int damage : {1, 0, 5, -1}) {
        game.frontEnd.settings.collisionDamage = damage;
        place(0, 2000, 2375);  // py 237
        player(0).vx = 60;
        player(0).vy = 30;
        frames(1);  // y10 2405: py 240, in the wall
        const Player& p = player(0);
        EXPECT_EQ(p.x10, 2000);
        EXPECT_EQ(p.y10, 2375);
        EXPECT_EQ(p.px, 200);
        EXPECT_EQ(p.py, 237);
        EXPECT_EQ(p.vx, 0);
        EXPECT_EQ(p.vy, 0);
        EXPECT_EQ(p.energy, damage ? 71 : 72);
        EXPECT_EQ(p.prevX10, 2000);
        EXPECT_EQ(p.prevPy, 237);
    }
}

TEST_F(CollisionTest, NoCollisionSkipsTheWallTest) {
    solid(40, 25);
    game.match.noCollision = -1;
    place(0, 3235, 2040);
    player(0).vx = 10;
    frames(1);
    EXPECT_EQ(player(0).px, 324);
    EXPECT_EQ(player(0).vx, 10);
    EXPECT_EQ(player(0).energy, 72);
}

TEST_F(CollisionTest, LastEnergyLostAgainstAWallReentersAndGivesTheOtherAFrag) {
    solid(40, 25);
    player(0).homeX = 100;
    player(0).homeY = 150;
    for (int energy : {1, 0}) {
        place(0, 3195, 2040);  // px 319; a push of 10 lands in cell (40, 25)
        player(0).energy = energy;
        player(0).vx = 10;
        player(0).facing = 1;
        player(0).score = 3;
        frames(1);
        if (energy == 1) {
            EXPECT_EQ(player(0).energy, 0) << "0 is not below 0";
            EXPECT_EQ(player(1).frags, 0);
            continue;
        }
        const Player& p = player(0);
        EXPECT_EQ(p.energy, 72);
        EXPECT_EQ(player(1).frags, 1);
        EXPECT_EQ(p.frags, 0);
        EXPECT_EQ(p.x10, 1000);
        EXPECT_EQ(p.y10, 1500);
        EXPECT_EQ(p.px, 100);  // whole pixels follow at once
        EXPECT_EQ(p.py, 150);
        EXPECT_EQ(p.prevPx, 100);
        EXPECT_EQ(p.prevX10, 1000);
        EXPECT_EQ(p.vx, 0);
        EXPECT_EQ(p.vy, 0);
        EXPECT_EQ(p.facing, 1);
        EXPECT_EQ(p.score, 3);
    }
    // A contact in the next frame puts it back at its base, not where the energy ran out.
    solid(12, 18);  // the base's own cell, as only a changed map could make it
    frames(1);
    EXPECT_EQ(player(0).px, 100);
    EXPECT_EQ(player(0).py, 150);
}

TEST_F(CollisionTest, BothCanReenterInOneFrameEachGivingTheOtherAFrag) {
    solid(40, 25);
    solid(40, 26);
    player(1).homeX = 500;
    player(1).homeY = 300;
    place(0, 3195, 2040);
    place(1, 3195, 2100);
    for (int p = 0; p < 2; ++p) {
        player(p).vx = 10;
        player(p).energy = 0;
    }
    frames(1);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(player(p).frags, 1) << p;
        EXPECT_EQ(player(p).energy, 72) << p;
    }
    EXPECT_EQ(player(1).x10, 5000);
}

TEST_F(CollisionTest, ShotDamageBelowZeroAlsoReenters) {
    place(1, 4000, 2000);
    player(1).energy = -5;  // as after the eleventh hit
    frames(1);
    EXPECT_EQ(player(0).frags, 1);
    EXPECT_EQ(player(1).energy, 72);
}

TEST_F(CollisionTest, CarrierDropsTheFlagAtReentryOnlyInCaptureTheFlag) {
    struct Case {
        int gameMode, flagHolder, reenters, flagCarriedAfter;
    };
    // Who-values: 0 is player 1, -1 player 2.
    const Case cases[] = {{3, 0, 0, 0}, {3, -1, 0, -1}, {3, -1, 1, 0}, {0, 0, 0, -1}, {2, -1, 1, -1}};
    for (const Case& c : cases) {
        game.frontEnd.gameMode = c.gameMode;
        game.match.flagCarried = -1;
        game.match.flagHolder = c.flagHolder;
        game.match.goalX = 321;
        place(0, 3000, 2000);
        place(1, 4000, 2000);
        player(c.reenters).energy = -1;
        frames(1);
        EXPECT_EQ(game.match.flagCarried, c.flagCarriedAfter) << c.gameMode << " " << c.flagHolder << " " << c.reenters;
        // In Capture the flag the carried flag followed its carrier in this frame's mode rules; the
        // re-entry leaves it there, at the place where the carrier's energy ran out.
        const int carrierPx = c.flagHolder == 0 ? 300 : 400;
        EXPECT_EQ(game.match.goalX, c.gameMode == 3 ? carrierPx : 321);
    }
}

TEST_F(CollisionTest, OverlapBoxesStartAtTheReferencePoints) {
    struct Case {
        int px1, py1, px2, py2, goalX, goalY;
        Touches expected;
    };
    // Helicopter 15 x 7, goal 8 x 16, bases 16 x 16 (player 1's at (300, 100), player 2's at (500, 300)).
    const Case cases[] = {
        {100, 50, 400, 50, 115, 45, {0, 0, 0, 0, 0}},     // goal only sharing the right edge
        {100, 50, 400, 50, 114, 45, {0, -1, 0, 0, 0}},
        {100, 50, 400, 50, 93, 45, {0, -1, 0, 0, 0}},     // goal's right edge one inside
        {100, 50, 400, 50, 92, 45, {0, 0, 0, 0, 0}},
        {100, 50, 400, 50, 100, 57, {0, 0, 0, 0, 0}},     // goal below the helicopter's 7 rows
        {100, 50, 400, 50, 100, 56, {0, -1, 0, 0, 0}},
        {100, 50, 115, 50, 0, 0, {0, 0, 0, 0, 0}},        // helicopters side by side
        {100, 50, 114, 56, 0, 0, {-1, 0, 0, 0, 0}},
        {100, 50, 100, 57, 0, 0, {0, 0, 0, 0, 0}},
        {285, 100, 400, 50, 0, 0, {0, 0, 0, 0, 0}},       // player 1 left of his base
        {286, 94, 400, 50, 0, 0, {0, 0, 0, -1, 0}},
        {315, 115, 400, 50, 0, 0, {0, 0, 0, -1, 0}},
        {316, 100, 400, 50, 0, 0, {0, 0, 0, 0, 0}},
        {500, 300, 300, 100, 0, 0, {0, 0, 0, 0, 0}},      // on the other's base: no test
        {200, 200, 500, 300, 200, 200, {0, -1, 0, 0, -1}},
        {200, 200, 196, 200, 200, 200, {-1, -1, -1, 0, 0}},
    };
    player(0).homeX = 300;
    player(0).homeY = 100;
    player(1).homeX = 500;
    player(1).homeY = 300;
    for (const Case& c : cases) {
        player(0).px = c.px1;
        player(0).py = c.py1;
        player(1).px = c.px2;
        player(1).py = c.py2;
        game.match.goalX = c.goalX;
        game.match.goalY = c.goalY;
        const Touches t = overlapTests(game);
        const int row = static_cast<int>(&c - cases);
        EXPECT_EQ(t.touchHelicopters, c.expected.touchHelicopters) << row;
        EXPECT_EQ(t.touchGoal1, c.expected.touchGoal1) << row;
        EXPECT_EQ(t.touchGoal2, c.expected.touchGoal2) << row;
        EXPECT_EQ(t.touchHome1, c.expected.touchHome1) << row;
        EXPECT_EQ(t.touchHome2, c.expected.touchHome2) << row;
    }
}

}  // namespace
}  // namespace rvx::test
