// The debug keys through the real frame: switching debug mode on, the notice, the two switches as
// levels, and what noCollision lets through. (The help screen waits for keys: see the scenarios.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/frame.h"
#include "support/play_fixture.h"

namespace rvx::test {
namespace {

using namespace scancode;

class DebugKeysTest : public ::testing::Test, public PlayFixture {
protected:
    DebugKeysTest() {
        game.resources.ammoSprite = spriteOf(1, 1, [](int, int) { return 15; });
        game.match.lastAmmoSlot = 63;
        game.frontEnd.settings.maxAmmo = 31;
        place(0, 1000, 1000);
        place(1, 5000, 3000);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) playFrame(game);
    }
    void holdAll(const std::vector<int>& codes, bool down = true) {
        for (int code : codes) hold(code, down);
    }
    // Holds the keys for n frames, then lets go.
    void framesHolding(const std::vector<int>& codes, int n) {
        holdAll(codes);
        frames(n);
        holdAll(codes, false);
    }
    void switchDebugModeOn() { framesHolding({leftShift, rightShift}, 1); }
    // The bottom-left corner of the screen, left of the overview, against the notice drawn alone.
    bool screenShowsNotice() {
        Kit& kit = game.kit;
        kit.fillBox(7, 0, 0, 319, 199, 12);
        kit.printText(7, "DEBUG KEYS ACTIVE", 0, 191, 0);
        for (int y = 88; y < 200; ++y) {
            for (int x = 0; x < 79; ++x) {
                if (pixel(0, x, y) != pixel(7, x, y)) return false;
            }
        }
        return true;
    }
};

TEST_F(DebugKeysTest, NothingHappensBeforeBothShiftKeysWereHeldTogether) {
    for (int shift : {0, leftShift, rightShift}) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        if (shift) framesHolding({shift}, 1);
        framesHolding({f10, one, two}, 3);
        EXPECT_EQ(game.match.debugKeysActive, 0);
        EXPECT_EQ(game.match.stopAmmo, 0);
        EXPECT_EQ(game.match.noCollision, 0);
        EXPECT_FALSE(screenShowsNotice());
    }
}

TEST_F(DebugKeysTest, BothShiftKeysShowTheNoticeForTheFramesTheyAreHeldAndDebugModeStaysOn) {
    switchDebugModeOn();
    EXPECT_EQ(game.match.debugKeysActive, -1);
    EXPECT_TRUE(screenShowsNotice());
    // The field covers the overview and the texts' background; the views and the bars lie on it.
    EXPECT_EQ(pixel(0, 160, 150), 12);
    EXPECT_EQ(pixel(0, 319, 0), 12);
    EXPECT_EQ(pixel(0, 7, 7), 15);
    EXPECT_EQ(pixel(0, 8 + 48, 8 + 36), heliColour(game.view.rotorToggle + 1, 0, 7));
    frames(1);
    EXPECT_FALSE(screenShowsNotice());
    EXPECT_EQ(pixel(0, 160, 150), 0);
    EXPECT_EQ(game.match.debugKeysActive, -1);
    // Held for three frames: the notice in each of them.
    holdAll({leftShift, rightShift});
    for (int frame = 0; frame < 3; ++frame) {
        frames(1);
        EXPECT_TRUE(screenShowsNotice()) << frame;
    }
}

TEST_F(DebugKeysTest, F10WithOneOrTwoFlipsItsSwitchInEveryFrameBothAreHeld) {
    switchDebugModeOn();
    struct Case {
        std::vector<int> keys;
        int frames, stopAmmo, noCollision;
    };
    const Case cases[] = {
        {{f10, one}, 1, -1, 0}, {{f10, one}, 2, 0, 0},       {{f10, one}, 3, -1, 0}, {{f10, two}, 1, 0, -1},
        {{f10, two}, 4, 0, 0},  {{f10, one, two}, 1, -1, -1}, {{one, two}, 1, 0, 0},  {{f10}, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keys.size()) + " keys, " + std::to_string(c.frames) + " frames");
        game.match.stopAmmo = game.match.noCollision = 0;
        framesHolding(c.keys, c.frames);
        EXPECT_EQ(game.match.stopAmmo, c.stopAmmo);
        EXPECT_EQ(game.match.noCollision, c.noCollision);
    }
    // Flipped back by a second frame of the keys.
    framesHolding({f10, one}, 1);
    framesHolding({f10, one}, 1);
    EXPECT_EQ(game.match.stopAmmo, 0);
}

TEST_F(DebugKeysTest, NoCollisionLetsHelicoptersThroughWallsButShotsStillStopThere) {
    for (int row = 0; row < 50; ++row) solid(40, row);  // pixels 320-327
    switchDebugModeOn();
    framesHolding({f10, two}, 1);
    ASSERT_EQ(game.match.noCollision, -1);
    place(0, 3000, 1000);
    player(0).vx = 60;
    game.match.ammoTable[0] = AmmoSlot{-1, 305, 100, 1, 0};
    frames(1);
    EXPECT_EQ(game.match.ammoTable[0].x, 312);
    frames(1);
    EXPECT_EQ(game.match.ammoTable[0].x, 319);
    EXPECT_EQ(game.match.ammoTable[0].active, -1);
    frames(1);
    EXPECT_EQ(player(0).px, 318);
    EXPECT_EQ(game.match.ammoTable[0].x, 326);
    EXPECT_EQ(game.match.ammoTable[0].active, 0);
    frames(1);
    EXPECT_EQ(player(0).px, 324);  // inside the wall
    frames(1);
    EXPECT_EQ(player(0).px, 330);
    EXPECT_EQ(player(0).vx, 60);
    EXPECT_EQ(player(0).energy, 72);
    // Switched off again, the wall stops it on the way back.
    framesHolding({f10, two}, 1);
    ASSERT_EQ(game.match.noCollision, 0);
    player(0).vx = -60;
    frames(3);
    EXPECT_GE(player(0).px, 328);
    EXPECT_EQ(player(0).vx, 0);
}

}  // namespace
}  // namespace rvx::test
