// The computer players as the platform calls them: only their own five keys, and those only in
// play; New Game starts a pilot afresh, "Return to game" lets him go on; and the game's random
// numbers never see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "bot/computer_players.h"
#include "levels/world_build.h"
#include "match/frame.h"
#include "match/game_modes.h"
#include "support/play_fixture.h"

namespace rvx::test {
namespace {

using bot::ComputerPlayers;
using bot::ComputerSetup;
using bot::Level;

constexpr std::array<int, 5> Player1Keys = {scancode::a, scancode::d, scancode::w, scancode::s, scancode::tab};
constexpr std::array<int, 5> Player2Keys = {scancode::left, scancode::right, scancode::up, scancode::down, scancode::enter};

std::array<bool, 5> heldOf(const KeyTable& keys, const std::array<int, 5>& codes) {
    std::array<bool, 5> held{};
    for (int i = 0; i < 5; ++i) held[i] = keys.held[codes[i]];
    return held;
}

class ComputerPlayersTest : public ::testing::Test, public PlayFixture {
protected:
    ComputerPlayersTest() {
        for (int c = 30; c < 50; ++c) solid(c, 20);
        place(0, 1000, 1000);
        place(1, 5000, 3000);
        game.frontEnd.gameMode = deathmatch;
    }
    // Plays frames with the computer's keys in the game's own key table.
    void playWith(ComputerPlayers& pilots, int frames) {
        for (int f = 0; f < frames; ++f) {
            pilots.pass(Scene::play, game, game.kit.keys());
            playFrame(game);
        }
    }
};

TEST_F(ComputerPlayersTest, OnlyItsOwnKeysAndOnlyInPlay) {
    for (int flown = 0; flown < 2; ++flown) {
        SCOPED_TRACE("the computer flies player " + std::to_string(flown + 1));
        ComputerSetup setup;
        setup.players[flown] = Level::hard;
        ComputerPlayers pilots(setup);
        const auto& own = flown == 0 ? Player1Keys : Player2Keys;
        KeyTable keys;
        // What people hold: every key down, so that anything the computer presses or lets go of shows.
        for (int code = 0; code < KeyCount; ++code) keys.set(code, true);
        bool pressedSomething = false, releasedSomething = false;
        for (int f = 0; f < 300; ++f) {
            pilots.pass(Scene::play, game, keys);
            for (int code = 0; code < KeyCount; ++code) {
                const bool ownKey = std::find(own.begin(), own.end(), code) != own.end();
                if (!ownKey) {
                    ASSERT_TRUE(keys.held[code]) << "key " << code << " pass " << f;
                }
            }
            for (bool held : heldOf(keys, own)) {
                pressedSomething = pressedSomething || held;
                releasedSomething = releasedSomething || !held;
            }
            playFrame(game);
        }
        EXPECT_TRUE(pressedSomething);
        EXPECT_TRUE(releasedSomething);
        // Any other scene gives every key back as people hold it, at once: Enter, player 2's
        // fire, is also the menus' choice.
        for (Scene scene : {Scene::menu, Scene::help, Scene::options}) {
            pilots.pass(scene, game, keys);
            for (int code = 0; code < KeyCount; ++code) ASSERT_TRUE(keys.held[code]) << "key " << code;
            pilots.pass(Scene::play, game, keys);
        }
    }
}

TEST_F(ComputerPlayersTest, NewGameStartsAfreshReturnToGameGoesOn) {
    const ComputerSetup setup{{Level::hard, Level::normal}, 3};
    ComputerPlayers interrupted(setup), straight(setup);
    KeyTable straightKeys;
    auto bothPass = [&](ComputerPlayers& p, KeyTable& k) { p.pass(Scene::play, game, k); };
    // Both pilots have flown the same 200 frames (only one's keys move the game).
    for (int f = 0; f < 200; ++f) {
        bothPass(straight, straightKeys);
        bothPass(interrupted, game.kit.keys());
        playFrame(game);
    }
    // The menu, then "Return to game": the pilot goes on as one that never left.
    game.frontEnd.menuResult = 1;
    interrupted.pass(Scene::menu, game, game.kit.keys());
    for (int f = 0; f < 50; ++f) {
        bothPass(straight, straightKeys);
        bothPass(interrupted, game.kit.keys());
        ASSERT_EQ(heldOf(straightKeys, Player1Keys), heldOf(game.kit.keys(), Player1Keys)) << "pass " << f;
        ASSERT_EQ(heldOf(straightKeys, Player2Keys), heldOf(game.kit.keys(), Player2Keys)) << "pass " << f;
        playFrame(game);
    }
    // The menu, then "New Game": the pilot starts afresh, as a new one would.
    ComputerPlayers fresh(setup);
    KeyTable freshKeys;
    game.frontEnd.menuResult = 0;
    interrupted.pass(Scene::menu, game, game.kit.keys());
    interrupted.pass(Scene::levels, game, game.kit.keys());
    bool differedFromStraight = false;
    for (int f = 0; f < 100; ++f) {
        bothPass(fresh, freshKeys);
        bothPass(straight, straightKeys);
        bothPass(interrupted, game.kit.keys());
        ASSERT_EQ(heldOf(freshKeys, Player1Keys), heldOf(game.kit.keys(), Player1Keys)) << "pass " << f;
        ASSERT_EQ(heldOf(freshKeys, Player2Keys), heldOf(game.kit.keys(), Player2Keys)) << "pass " << f;
        differedFromStraight = differedFromStraight || heldOf(straightKeys, Player1Keys) != heldOf(freshKeys, Player1Keys);
        playFrame(game);
    }
    EXPECT_TRUE(differedFromStraight) << "a pilot with his memory flies otherwise than a fresh one";
    // A help screen in the middle of play is no new game.
    game.frontEnd.menuResult = 0;
    interrupted.pass(Scene::help, game, game.kit.keys());
    for (int f = 0; f < 30; ++f) {
        bothPass(fresh, freshKeys);
        bothPass(interrupted, game.kit.keys());
        ASSERT_EQ(heldOf(freshKeys, Player1Keys), heldOf(game.kit.keys(), Player1Keys)) << "pass " << f;
        playFrame(game);
    }
}

// Race: both helicopters sit on the goal, so every frame ends a heat and draws a new place for it.
class RandomNumbersTest : public ::testing::Test {
protected:
    static void setUp(PlayFixture& f) {
        f.game.frontEnd.gameMode = race;
        for (int c = 10; c < 70; ++c) f.solid(c, 30);
        f.place(0, 3000, 1000);
        f.place(1, 3000, 1000);
    }
    static void putGoalOnThem(PlayFixture& f) {
        f.game.match.goalX = 296;
        f.game.match.goalY = 95;
    }
};

TEST_F(RandomNumbersTest, ComputerPlayersNeverDrawTheGamesRandomNumbers) {
    PlayFixture alone, watched;
    setUp(alone);
    setUp(watched);
    // Computers that see the game every pass but whose keys go elsewhere: the game must run as
    // without them, to the last random number and goal.
    ComputerPlayers pilots(ComputerSetup{{Level::hard, Level::easy}, 11});
    KeyTable elsewhere;
    std::vector<std::pair<int, int>> goalsAlone, goalsWatched;
    for (int f = 0; f < 400; ++f) {
        putGoalOnThem(alone);
        putGoalOnThem(watched);
        pilots.pass(Scene::play, watched.game, elsewhere);
        playFrame(alone.game);
        playFrame(watched.game);
        goalsAlone.emplace_back(alone.game.match.goalX, alone.game.match.goalY);
        goalsWatched.emplace_back(watched.game.match.goalX, watched.game.match.goalY);
        ASSERT_EQ(alone.game.kit.random().state(), watched.game.kit.random().state()) << "frame " << f;
    }
    EXPECT_EQ(goalsAlone, goalsWatched);
    EXPECT_EQ(alone.game.match.players[0].score + alone.game.match.players[1].score, 400) << "a heat every frame";
}

TEST_F(RandomNumbersTest, TheSameSeedFliesTheSameMatch) {
    // Two runs of a match between computers with one seed give the same match; the players' own
    // numbers differ with the seed.
    auto run = [](std::uint64_t seed) {
        PlayFixture f;
        for (int c = 10; c < 70; ++c) f.solid(c, 30);
        f.place(0, 1000, 1000);
        f.place(1, 5000, 3000);
        f.game.frontEnd.gameMode = deathmatch;
        ComputerPlayers pilots(ComputerSetup{{Level::normal, Level::normal}, seed});
        std::vector<int> track;
        for (int frame = 0; frame < 1500; ++frame) {
            pilots.pass(Scene::play, f.game, f.game.kit.keys());
            playFrame(f.game);
            track.push_back(f.game.match.players[0].x10 ^ (f.game.match.players[1].y10 << 12));
        }
        return track;
    };
    EXPECT_EQ(run(4), run(4));
    EXPECT_NE(run(4), run(5));
}

}  // namespace
}  // namespace rvx::test
