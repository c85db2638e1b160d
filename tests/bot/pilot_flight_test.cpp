// Whole pilots in the real frame on a small course: every level makes for the goal round a wall
// and reaches it without once touching a wall.
#include <gtest/gtest.h>

#include <string>

#include "bot/computer_players.h"
#include "match/frame.h"
#include "match/game_modes.h"
#include "support/play_fixture.h"

namespace rvx::test {
namespace {

class PilotFlight : public ::testing::Test, public PlayFixture {};

TEST_F(PilotFlight, EveryLevelReachesTheGoalRoundAWallWithoutTouchingOne) {
    // A wall down from the top to row 40, a ledge off it, and the goal behind it.
    for (int row = 0; row <= 40; ++row) solid(40, row);
    for (int column = 41; column < 60; ++column) solid(column, 20);
    game.frontEnd.gameMode = race;
    for (bot::Level level : {bot::Level::hard, bot::Level::normal, bot::Level::easy}) {
        SCOPED_TRACE(bot::nameOfLevel(level));
        place(0, 1000, 1000);
        place(1, 6300, 100);
        game.match.goalX = 540;
        game.match.goalY = 100;
        game.match.raceReached1 = game.match.raceReached2 = game.match.raceDecided = 0;
        bot::ComputerPlayers pilots(bot::ComputerSetup{{level, std::nullopt}, 1});
        int frame = 0;
        for (; frame < 1500 && !game.match.raceReached1; ++frame) {
            pilots.pass(Scene::play, game, game.kit.keys());
            playFrame(game);
            // Collision damage is on: a single contact would cost energy.
            ASSERT_EQ(player(0).energy, 72) << "frame " << frame;
        }
        EXPECT_TRUE(game.match.raceReached1) << "the goal not reached in " << frame << " frames";
        pilots.pass(Scene::menu, game, game.kit.keys());
    }
}

}  // namespace
}  // namespace rvx::test
