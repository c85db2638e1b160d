// The truce in the real frame: a pilot back from his own re-entry starts no fight with one who
// sits in his line of fire, but fires at one who charges him; after a frag he turns away from the
// fresh helicopter's base rather than make for him there; and firing from afar he sends no more
// shots than bring the other down, so none meets him as he comes back where he stood.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "bot/computer_players.h"
#include "match/frame.h"
#include "match/game_modes.h"
#include "support/play_fixture.h"

namespace rvx::test {
namespace {

class PilotTruce : public ::testing::Test, public PlayFixture {
protected:
    PilotTruce() {
        game.frontEnd.gameMode = deathmatch;
        loadShots(15);
        // The pilot flies player 1 at (200, 200); player 2 sits 40 pixels ahead on his row, at his base.
        place(0, 2000, 2000);
        place(1, 2400, 2000);
        player(1).homeX = 240;
        player(1).homeY = 200;
    }
    int shotsOfThePilot() const {
        int count = 0;
        for (const AmmoSlot& slot : game.match.ammoTable) count += slot.active == -1 && slot.owner == 0 ? 1 : 0;
        return count;
    }
};

TEST_F(PilotTruce, BackFromHisReentryHeFiresAtOneWhoChargesHimNotAtOneWhoSits) {
    for (const bool charges : {false, true}) {
        SCOPED_TRACE(charges ? "player 2 charges" : "player 2 sits");
        place(0, 2000, 2000);
        place(1, charges ? 3000 : 2400, 2000);
        game.match.ammoTable.fill(AmmoSlot{});
        bot::ComputerPlayers pilots(bot::ComputerSetup{{bot::Level::hard, std::nullopt}, 1});
        int firstShot = -1;
        for (int frame = 0; frame < 200 && firstShot < 0; ++frame) {
            // The pilot's own re-entry, as his screen shows it: the other's frags rise. The shots
            // he fired before it are taken away.
            if (frame == 5) {
                player(1).frags += 1;
                game.match.ammoTable.fill(AmmoSlot{});
            }
            // Charging: flying at him without firing, and turning off short of him.
            hold(scancode::left, charges && player(1).px > 260);
            pilots.pass(Scene::play, game, game.kit.keys());
            playFrame(game);
            if (frame > 5 && shotsOfThePilot() > 0) firstShot = frame - 5;
        }
        if (charges) {
            EXPECT_TRUE(firstShot >= 0 && firstShot < 60) << "first shot " << firstShot << " passes into his truce";
        } else {
            EXPECT_GE(firstShot, 140) << "he fired at a helicopter that only sat there, in his first 2 s back";
        }
    }
}

TEST_F(PilotTruce, AfterAFragHeTurnsAwayFromTheFreshHelicoptersBase) {
    const auto distance = [&] { return std::hypot(player(0).px - 240.0, player(0).py - 200.0); };
    bot::ComputerPlayers pilots(bot::ComputerSetup{{bot::Level::hard, std::nullopt}, 1});
    double nearest = 1e9;
    for (int frame = 0; frame < 120; ++frame) {
        // Player 2 re-entered at his base: the pilot's frags rise.
        if (frame == 5) player(0).frags += 1;
        if (frame > 40) nearest = std::min(nearest, distance());
        pilots.pass(Scene::play, game, game.kit.keys());
        playFrame(game);
    }
    EXPECT_GT(nearest, 80) << "he stayed by the fresh helicopter's base, " << nearest << " pixels off";
}

TEST_F(PilotTruce, FromAfarNoMoreShotsAreSentThanBringHimDown) {
    // Player 2 sits on the pilot's row, 300 pixels off, at his own base, one hit from re-entry.
    place(0, 1000, 2000);
    place(1, 4000, 2000);
    player(1).homeX = 400;
    player(1).energy = 6;
    bot::ComputerPlayers pilots(bot::ComputerSetup{{bot::Level::hard, std::nullopt}, 1});
    int downAt = -1;
    for (int frame = 0; frame < 1000 && (downAt < 0 || frame <= downAt + 140); ++frame) {
        pilots.pass(Scene::play, game, game.kit.keys());
        playFrame(game);
        if (downAt < 0 && player(0).frags == 1) downAt = frame;
        if (downAt >= 0) {
            ASSERT_EQ(player(1).energy, 72) << "hit again " << frame - downAt << " frames after his re-entry";
        }
    }
    EXPECT_GE(downAt, 0) << "never shot down";
}

}  // namespace
}  // namespace rvx::test
