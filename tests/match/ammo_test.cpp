// Shots through the real frame: the shares of the table, firing, flight, the world's edges, walls,
// hits, drawing in the views, stopAmmo, and the shares of a resumed match.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "match/ammo.h"
#include "match/frame.h"
#include "support/play_fixture.h"

namespace rvx::test {
namespace {

constexpr int Tab = scancode::tab, Enter = scancode::enter;

class AmmoTest : public ::testing::Test, public PlayFixture {
protected:
    AmmoTest() {
        game.resources.ammoSprite = spriteOf(1, 1, [](int, int) { return 15; });
        game.frontEnd.settings.maxAmmo = 31;
        game.match.lastAmmoSlot = 63;
        place(0, 1000, 1000);
        place(1, 5000, 3000);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) playFrame(game);
    }
    AmmoSlot& slot(int i) { return game.match.ammoTable[i]; }
    void putShot(int i, int x, int y, int direction, int owner) { slot(i) = AmmoSlot{-1, x, y, direction, owner}; }
    // The pixels of colour 15 inside a view's window on the screen where the world seen there has
    // another colour: the shots' (the pictures of these tests have none).
    std::vector<std::pair<int, int>> whitePixelsInWindow(int view) {
        std::vector<std::pair<int, int>> found;
        const int ox = view == 0 ? 8 : 216;
        const Camera& camera = game.view.cameras[view];
        for (int y = 8; y < 80; ++y) {
            for (int x = ox; x < ox + 96; ++x) {
                if (worldColour(camera.camX + x - ox, camera.camY + y - 8) == 15) continue;
                if (pixel(0, x, y) == 15) found.emplace_back(x, y);
            }
        }
        return found;
    }
};

TEST_F(AmmoTest, HeldFireKeysFillEachSharePerMaxAmmoOneShotAFrameSevenPixelsApart) {
    struct Case {
        int maxAmmo, lastOfPlayer1, lastOfPlayer2;
    };
    // A stored value outside 0-31 is used as if clamped.
    const Case cases[] = {{0, 0, 1}, {10, 10, 21}, {31, 31, 63}, {45, 31, 63}, {-3, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("maxAmmo " + std::to_string(c.maxAmmo));
        game.match.ammoTable.fill(AmmoSlot{});
        game.frontEnd.settings.maxAmmo = c.maxAmmo;
        setLastAmmoSlot(game, true);
        EXPECT_EQ(game.match.lastAmmoSlot, c.lastOfPlayer2);
        // Player 1 fires left from px 600, player 2 right from px 40, on rows apart.
        place(0, 6000, 1000);
        player(0).facing = 0;
        place(1, 400, 3000);
        player(1).facing = 1;
        hold(Tab);
        hold(Enter);
        frames(40);
        for (int i = 0; i < AmmoSlots; ++i) {
            const int owner = i <= c.lastOfPlayer1 ? 0 : i <= c.lastOfPlayer2 ? 1 : -1;
            if (owner < 0) {
                EXPECT_EQ(slot(i).active, 0) << "slot " << i;
                continue;
            }
            ASSERT_EQ(slot(i).active, -1) << "slot " << i;
            EXPECT_EQ(slot(i).owner, owner) << "slot " << i;
            EXPECT_EQ(slot(i).direction, owner) << "slot " << i;
            EXPECT_EQ(slot(i).y, owner == 0 ? 100 : 300) << "slot " << i;
            // Slot by slot, one frame later and so 7 pixels behind.
            const int firstOfShare = owner == 0 ? 0 : c.lastOfPlayer1 + 1;
            const int behind = 7 * (i - firstOfShare);
            EXPECT_EQ(slot(i).x, owner == 0 ? 599 - 7 * 40 + behind : 47 + 7 * 40 - behind) << "slot " << i;
        }
        EXPECT_EQ(player(0).energy, 72);
        EXPECT_EQ(player(1).energy, 72);
    }
}

TEST_F(AmmoTest, AFullShareFiresAgainInTheFrameAfterItsShotWasFreed) {
    game.frontEnd.settings.maxAmmo = 0;
    place(0, 200, 1000);  // px 20, facing left: the shot starts at 19
    hold(Tab);
    const int expected[] = {12, 5, 0, 12, 5, 0, 12};  // 0: freed at the world's left edge
    for (int frame = 0; frame < 7; ++frame) {
        playFrame(game);
        SCOPED_TRACE("frame " + std::to_string(frame + 1));
        EXPECT_EQ(slot(0).active, expected[frame] ? -1 : 0);
        if (expected[frame]) {
            EXPECT_EQ(slot(0).x, expected[frame]);
        }
        EXPECT_EQ(slot(1).active, 0);  // player 2's slot
    }
}

TEST_F(AmmoTest, AShotStartsBesideTheReferencePointOfTheFrameBeforeAndIsFirstSeenSevenOn) {
    struct Case {
        int facing;
        bool turnRight;  // D held in the same frame as Tab
        int vx;
        int firstSeenX, direction;
    };
    const Case cases[] = {
        {1, false, 0, 114, 1},  // starts at px + 7 = 107
        {0, false, 0, 92, 0},   // starts at px - 1 = 99
        // Turned by this frame's keys, but from where the previous frame left it (px 100, not 106).
        {0, true, 60, 114, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("facing " + std::to_string(c.facing) + (c.turnRight ? " turning right" : ""));
        game.match.ammoTable.fill(AmmoSlot{});
        place(0, 1000, 500);
        player(0).facing = c.facing;
        player(0).vx = c.vx;
        hold(scancode::d, c.turnRight);
        hold(Tab);
        frames(1);
        hold(Tab, false);
        ASSERT_EQ(slot(0).active, -1);
        EXPECT_EQ(slot(0).x, c.firstSeenX);
        EXPECT_EQ(slot(0).y, 50);
        EXPECT_EQ(slot(0).direction, c.direction);
        EXPECT_EQ(slot(0).owner, 0);
        // Seen in the left view three columns left of where it is: camera (px - 48, 14).
        const int camX = player(0).px - 48;
        const std::vector<std::pair<int, int>> seen = {{c.firstSeenX - camX + 5, 50 - 14 + 8}};
        EXPECT_EQ(whitePixelsInWindow(0), seen);
    }
    hold(scancode::d, false);
    // Player 2 fires into the first slot of his share, maxAmmo + 1.
    game.frontEnd.settings.maxAmmo = 20;
    place(1, 3000, 2000);
    player(1).facing = 1;
    hold(Enter);
    frames(1);
    EXPECT_EQ(slot(21).active, -1);
    EXPECT_EQ(slot(21).owner, 1);
    EXPECT_EQ(slot(21).x, 314);
    EXPECT_EQ(slot(21).y, 200);
}

TEST_F(AmmoTest, AShotPastTheWorldsEdgeIsFreedAndNotDrawn) {
    // Player 1's camera at the left edge (0, 64), player 2's at the right edge (544, 64).
    place(0, 200, 1000);
    place(1, 6200, 1000);
    struct Case {
        int x, direction;
        bool stays;
        int screenX;  // where it is, or would be, drawn: row 100 - 64 + 8
    };
    const Case cases[] = {
        {637, 1, false, 644 - 544 + 214}, {632, 1, true, 639 - 544 + 214},
        {6, 0, false, -1 + 5},            {7, 0, true, 0 + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("x " + std::to_string(c.x));
        putShot(0, c.x, 100, c.direction, 0);
        frames(1);
        EXPECT_EQ(slot(0).active, c.stays ? -1 : 0);
        EXPECT_EQ(pixel(0, c.screenX, 44) == 15, c.stays);
    }
    // Nor does it hit a helicopter at the edge whose box reaches past it.
    place(0, 0, 1000);
    place(1, 6390, 1000);
    putShot(0, 637, 100, 1, 0);
    putShot(1, 3, 100, 0, 1);
    frames(1);
    EXPECT_EQ(slot(0).active, 0);
    EXPECT_EQ(slot(1).active, 0);
    EXPECT_EQ(player(0).energy, 72);
    EXPECT_EQ(player(1).energy, 72);
}

TEST_F(AmmoTest, HitWindowOfATargetAt200By100AndShotsNeverHitTheirShooter) {
    place(1, 2000, 1000);  // player 2 at (200, 100)
    place(0, 5000, 3000);  // player 1 at (500, 300)
    struct Case {
        int owner, x, y;
        bool hitsPlayer1, hitsPlayer2;
    };
    const Case cases[] = {
        {0, 196, 100, false, true}, {0, 195, 100, false, false}, {0, 210, 100, false, true},
        {0, 211, 100, false, false}, {0, 203, 96, false, true},  {0, 203, 95, false, false},
        {0, 203, 102, false, true}, {0, 203, 103, false, false}, {1, 203, 100, false, false},
        {1, 496, 300, true, false}, {0, 496, 300, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("owner " + std::to_string(c.owner) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        player(0).energy = player(1).energy = 72;
        putShot(0, c.x - 7, c.y, 1, c.owner);  // reaches (x, y) in this frame's move
        frames(1);
        EXPECT_EQ(slot(0).active, c.hitsPlayer1 || c.hitsPlayer2 ? 0 : -1);
        EXPECT_EQ(player(0).energy, c.hitsPlayer1 ? 65 : 72);
        EXPECT_EQ(player(1).energy, c.hitsPlayer2 ? 65 : 72);
        slot(0) = AmmoSlot{};
    }
}

TEST_F(AmmoTest, HitsOfOneFrameAddUpAndTheEleventhReentersInThatFrame) {
    struct Case {
        int hits, energy, frags;
    };
    const Case cases[] = {{1, 65, 0}, {2, 58, 0}, {10, 2, 0}, {11, 72, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hits) + " hits");
        place(1, 2000, 1000);
        player(0).frags = 0;
        for (int i = 0; i < c.hits; ++i) putShot(i, 193, 100, 1, 0);
        frames(1);
        EXPECT_EQ(player(1).energy, c.energy);
        EXPECT_EQ(player(0).frags, c.frags);
        EXPECT_EQ(player(1).x10, c.frags ? 10 * player(1).homeX : 2000);
        for (int i = 0; i < c.hits; ++i) EXPECT_EQ(slot(i).active, 0) << i;
    }
}

TEST_F(AmmoTest, AShotOnAWallOrAHelicopterIsFreedButStillTestedAndDrawnInBothViews) {
    // The shot reaches (310, 110) in this frame.
    struct Case {
        const char* name;
        bool wall;
        int player2x10, player2y10;
        bool seenByPlayer2, hitsPlayer2;
    };
    const Case cases[] = {
        {"in flight", false, 3300, 1200, true, false},
        {"on a wall", true, 3300, 1200, true, false},
        {"on player 2", false, 3050, 1100, true, true},
        {"on a wall and player 2", true, 3050, 1100, true, true},
        {"out of player 2's view", false, 5000, 3000, false, false},
    };
    // Player 2 may sit on the wall here: put back where it is, and at no cost.
    game.frontEnd.settings.collisionDamage = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.levels.tileMap = TileMap{};
        if (c.wall) solid(310 / 8, 110 / 8);
        place(0, 3000, 1000);
        place(1, c.player2x10, c.player2y10);
        putShot(5, 303, 110, 1, 0);
        frames(1);
        EXPECT_EQ(slot(5).active, c.wall || c.hitsPlayer2 ? 0 : -1);
        EXPECT_EQ(slot(5).x, 310);
        EXPECT_EQ(player(1).energy, c.hitsPlayer2 ? 65 : 72);
        const Camera& left = game.view.cameras[0];
        const Camera& right = game.view.cameras[1];
        const std::vector<std::pair<int, int>> inLeft = {{310 - left.camX + 5, 110 - left.camY + 8}};
        EXPECT_EQ(whitePixelsInWindow(0), inLeft);
        std::vector<std::pair<int, int>> inRight;
        if (c.seenByPlayer2) inRight.emplace_back(310 - right.camX + 214, 110 - right.camY + 8);
        EXPECT_EQ(whitePixelsInWindow(1), inRight);
        // Freed: not moved, tested or drawn again.
        frames(1);
        EXPECT_EQ(slot(5).x, c.wall || c.hitsPlayer2 ? 310 : 317);
        EXPECT_EQ(player(1).energy, c.hitsPlayer2 ? 65 : 72);
        slot(5) = AmmoSlot{};
    }
}

// A view draws only the shots its window shows. Where a shot outside it would go on the screen
// (3 columns left of its place for the left view, 2 for the right) lies the window itself, its
// margin or the display between the views: the screen must be the same as without the shot.
TEST_F(AmmoTest, AShotOutsideAViewsWindowIsNotDrawnWhereverItsPlaceFallsOnTheScreen) {
    // Held where they are put. The left window shows 252..347 x 164..235 from screen (8, 8), the
    // right one 452..547 x 264..335 from (216, 8).
    game.match.stopAmmo = -1;
    struct Case {
        const char* name;
        int x, y;
        int screenX, screenY;  // where it would be drawn
    };
    const Case cases[] = {
        {"one right of the left window", 348, 200, 101, 44},  // inside the left window
        {"below the left window", 300, 260, 53, 104},
        {"one left of the right window", 451, 350, 213, 94},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screenAfterAFrame = [&](bool withShot) {
            game.match.ammoTable.fill(AmmoSlot{});
            if (withShot) putShot(0, c.x, c.y, 1, 0);
            place(0, 3000, 2000);
            place(1, 5000, 3000);
            game.view.rotorToggle = 0;
            frames(1);
            return game.kit.layer(0);
        };
        const Layer without = screenAfterAFrame(false);
        const Layer with = screenAfterAFrame(true);
        EXPECT_EQ(slot(0).active, -1);
        EXPECT_EQ(slot(0).x, c.x);
        EXPECT_NE(pixel(0, c.screenX, c.screenY), 15);
        EXPECT_TRUE(with == without);
    }
}

TEST_F(AmmoTest, StopAmmoHoldsShotsAtTheirStartWhereTheyStillHitAndStrikeWalls) {
    game.match.stopAmmo = -1;
    place(0, 1000, 1000);
    player(0).facing = 1;
    hold(Tab);
    frames(1);
    hold(Tab, false);
    frames(5);
    ASSERT_EQ(slot(0).active, -1);
    EXPECT_EQ(slot(0).x, 107);
    const std::vector<std::pair<int, int>> seen = {{107 - 52 + 5, 100 - 64 + 8}};
    EXPECT_EQ(whitePixelsInWindow(0), seen);
    // Player 2 drifts left into it, 2 pixels a frame from px 120: hit at px 110 (110 + 10 >= 107).
    place(1, 1200, 1000);
    player(1).vx = -20;
    for (int frame = 1; frame <= 5; ++frame) {
        frames(1);
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_EQ(player(1).px, 120 - 2 * frame);
        EXPECT_EQ(player(1).energy, frame < 5 ? 72 : 65);
        EXPECT_EQ(slot(0).active, frame < 5 ? -1 : 0);
    }
    // A held shot is freed once the tile under it is solid.
    putShot(3, 300, 200, 0, 1);
    frames(2);
    EXPECT_EQ(slot(3).active, -1);
    EXPECT_EQ(slot(3).x, 300);
    solid(300 / 8, 200 / 8);
    frames(1);
    EXPECT_EQ(slot(3).active, 0);
}

TEST_F(AmmoTest, AResumeKeepsLastAmmoSlotUnlessMaxAmmoWasRaisedANewMatchSetsItAfresh) {
    struct Case {
        int maxAmmoAtStart, maxAmmoAfter;
        bool newMatch;
        int lastAmmoSlot;
    };
    const Case cases[] = {
        {10, 5, false, 21}, {10, 10, false, 21}, {5, 20, false, 41}, {10, 40, false, 63},
        {10, 5, true, 11},  {31, 0, true, 1},    {99, -7, true, 1},  {-4, 3, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxAmmoAtStart) + " then " + std::to_string(c.maxAmmoAfter) +
                     (c.newMatch ? ", new match" : ", resumed"));
        game.frontEnd.settings.maxAmmo = c.maxAmmoAtStart;
        setLastAmmoSlot(game, true);
        game.frontEnd.settings.maxAmmo = c.maxAmmoAfter;
        setLastAmmoSlot(game, c.newMatch);
        EXPECT_EQ(game.match.lastAmmoSlot, c.lastAmmoSlot);
    }
    // Resumed after 10 became 5: player 1 fires into 0..5 and player 2 into 6..21; the update
    // visits nothing past 21.
    game.frontEnd.settings.maxAmmo = 10;
    setLastAmmoSlot(game, true);
    game.frontEnd.settings.maxAmmo = 5;
    setLastAmmoSlot(game, false);
    game.match.ammoTable.fill(AmmoSlot{});
    putShot(40, 300, 200, 1, 0);
    place(0, 6000, 1000);
    place(1, 400, 3000);
    player(1).facing = 1;
    hold(Tab);
    hold(Enter);
    frames(30);
    for (int i = 0; i < AmmoSlots; ++i) {
        EXPECT_EQ(slot(i).active, i <= 21 || i == 40 ? -1 : 0) << i;
        if (i <= 21) {
            EXPECT_EQ(slot(i).owner, i <= 5 ? 0 : 1) << i;
        }
    }
    EXPECT_EQ(slot(40).x, 300);
}

}  // namespace
}  // namespace rvx::test
