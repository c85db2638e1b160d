// When the pilot fires: facing him, outside the dead zone, inside the band of rows, with a clear
// row between; and every shot the rule allows at a target that stays put hits him in the real frame.
#include <gtest/gtest.h>

#include <string>

#include "bot/fire_rules.h"
#include "match/frame.h"
#include "support/play_fixture.h"

namespace rvx::test {
namespace {

using bot::FireSight;

TEST(FireRules, DeadZoneBandFacingAndClearRow) {
    struct Case {
        const char* what;
        int dx, dy, facing;  // target less shooter; the shooter faces 1 right, 0 left
        bool fires;
    };
    const Case cases[] = {
        {"level, 20 ahead", 20, 0, 1, true},
        {"level, 20 ahead facing away", 20, 0, 0, false},
        {"level, 20 behind facing him", -20, 0, 0, true},
        {"5 ahead: the dead zone's edge", 5, 0, 1, true},
        {"4 ahead: inside the pilot's margin", 4, 0, 1, false},
        {"1 ahead", 1, 0, 1, false},
        {"-5: the dead zone's edge to the left", -5, 0, 0, true},
        {"-4 to the left", -4, 0, 0, false},
        // The shooter's row less the target's must lie in [-4, 2]: dy here is target less shooter.
        {"shooter 4 above", 30, 4, 1, true},
        {"shooter 5 above", 30, 5, 1, false},
        {"shooter 2 below", 30, -2, 1, true},
        {"shooter 3 below", 30, -3, 1, false},
    };
    bot::WallGrid open;
    for (const Case& c : cases) {
        const FireSight sight{300, 200, c.facing, 300.0 + c.dx, 200.0 + c.dy, 0};
        EXPECT_EQ(bot::inLineOfFire(sight, open), c.fires) << c.what;
    }
    // Seen only on the overview, the band shrinks at both ends.
    EXPECT_TRUE(bot::inLineOfFire(FireSight{300, 200, 1, 330, 201, 1.5}, open));
    EXPECT_FALSE(bot::inLineOfFire(FireSight{300, 200, 1, 330, 204, 1.5}, open));
    EXPECT_FALSE(bot::inLineOfFire(FireSight{300, 200, 1, 330, 198, 1.5}, open));
    // A wall on the row between them, but not one off the row.
    bot::WallGrid wall;
    wall.setSolid(39, 25);  // pixels 312-319, 200-207
    EXPECT_FALSE(bot::inLineOfFire(FireSight{300, 200, 1, 330, 200, 0}, wall));
    EXPECT_TRUE(bot::inLineOfFire(FireSight{300, 196, 1, 330, 196, 0}, wall)) << "row 24, above the wall";
    EXPECT_TRUE(bot::inLineOfFire(FireSight{300, 200, 0, 270, 200, 0}, wall)) << "the other way";
}

class FireAgainstTheFrame : public ::testing::Test, public PlayFixture {
protected:
    FireAgainstTheFrame() {
        game.resources.ammoSprite = spriteOf(1, 1, [](int, int) { return 15; });
        game.frontEnd.settings.maxAmmo = 16;
        game.match.lastAmmoSlot = 33;
    }
    // Player 1 at (300, 200) facing `facing` fires once at player 2 at rest dx, dy away.
    bool hits(int dx, int dy, int facing) {
        game.match.ammoTable.fill(AmmoSlot{});
        place(0, 3000, 2000);
        player(0).facing = facing;
        place(1, 10 * (300 + dx), 10 * (200 + dy));
        hold(scancode::tab);
        playFrame(game);
        hold(scancode::tab, false);
        // 40 pixels take a shot six frames.
        for (int f = 0; f < 8; ++f) playFrame(game);
        return player(1).energy < 72;
    }
};

TEST_F(FireAgainstTheFrame, EveryShotTheRuleAllowsHitsAStillTarget) {
    const bot::WallGrid open;
    int allowed = 0;
    for (int facing = 0; facing < 2; ++facing) {
        for (int dx = -40; dx <= 40; ++dx) {
            for (int dy = -8; dy <= 8; ++dy) {
                const bool fires = bot::inLineOfFire(FireSight{300, 200, facing, 300.0 + dx, 200.0 + dy, 0}, open);
                const bool hit = hits(dx, dy, facing);
                const std::string where = "dx " + std::to_string(dx) + " dy " + std::to_string(dy) + " facing " + std::to_string(facing);
                if (fires) {
                    ++allowed;
                    ASSERT_TRUE(hit) << where;
                }
                // Away from the dead zone's margin the rule allows exactly the shots that hit.
                if (dx >= 6 || dx <= -6) {
                    ASSERT_EQ(fires, hit) << where;
                }
            }
        }
    }
    EXPECT_GT(allowed, 2 * 30 * 7);
}

}  // namespace
}  // namespace rvx::test
