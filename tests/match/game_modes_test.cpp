// The rules of the four game modes through the real frame: scores, the chaser's frame, the race's
// heats, the flag's pick-up, hand-over, scoring and drop, and a mode changed mid-match.
#include <gtest/gtest.h>

#include <string>

#include "match/frame.h"
#include "match/game_modes.h"
#include "support/play_fixture.h"

namespace rvx::test {
namespace {

// Who-values of the mode state.
constexpr int Player1 = 0, Player2 = -1;

class GameModeTest : public ::testing::Test, public PlayFixture {
protected:
    GameModeTest() {
        game.resources.ammoSprite = spriteOf(1, 1, [](int, int) { return 15; });
        game.match.lastAmmoSlot = 63;
        game.frontEnd.settings.maxAmmo = 31;
        game.match.goalX = 400;
        game.match.goalY = 200;
        apart();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) playFrame(game);
    }
    void mode(int m) { game.frontEnd.gameMode = m; }
    // Out of touch with everything.
    void away(int p) { place(p, p == 0 ? 1000 : 5000, p == 0 ? 1000 : 3000); }
    void apart() {
        away(0);
        away(1);
    }
    // On the goal object at (400, 200) (box 8 x 16), player 1 above player 2 without touching him.
    void onGoal(int p) { place(p, 3980, p == 0 ? 2000 : 2080); }
    // The two helicopters' boxes overlapping, both far from the goal and the bases.
    void together() {
        place(0, 3000, 1000);
        place(1, 3050, 1000);
    }
    MatchState& m() { return game.match; }
};

TEST_F(GameModeTest, DeathmatchScoresNothingAndLeavesTheGoalAndTheModeStateAlone) {
    mode(deathmatch);
    // Both on the goal, touching each other, player 1 on his base too.
    game.match.goalX = 310;
    game.match.goalY = 380;
    player(0).homeX = 300;
    player(0).homeY = 380;
    place(0, 3000, 3800);
    place(1, 3100, 3820);
    frames(30);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(player(p).score, 0);
        EXPECT_EQ(player(p).frameColour, 15);
    }
    EXPECT_EQ(m().goalX, 310);
    EXPECT_EQ(m().goalY, 380);
    EXPECT_EQ(m().chaser, 0);
    EXPECT_EQ(m().touchCooldown, 0);
    EXPECT_EQ(m().raceDecided, 0);
    EXPECT_EQ(m().flagCarried, 0);
}

TEST_F(GameModeTest, ChaseMarksTheChaserAndTagsEveryTenthFrameWhileTheHelicoptersTouch) {
    mode(chase);
    together();
    struct Expect {
        int frame, colour1, colour2, score1, score2, chaser, cooldown;
    };
    // The frame of a tag still marks the old chaser; the new one from the next frame.
    const Expect expected[] = {
        {1, 12, 15, 1, 0, Player2, 10}, {2, 15, 12, 1, 0, Player2, 9},  {10, 15, 12, 1, 0, Player2, 1},
        {11, 15, 12, 1, 1, Player1, 10}, {12, 12, 15, 1, 1, Player1, 9}, {21, 12, 15, 2, 1, Player2, 10},
        {22, 15, 12, 2, 1, Player2, 9},
    };
    int played = 0;
    for (const Expect& e : expected) {
        frames(e.frame - played);
        played = e.frame;
        SCOPED_TRACE("frame " + std::to_string(e.frame));
        EXPECT_EQ(player(0).frameColour, e.colour1);
        EXPECT_EQ(player(1).frameColour, e.colour2);
        EXPECT_EQ(pixel(0, 7, 7), e.colour1);  // the views' outlines on the screen
        EXPECT_EQ(pixel(0, 215, 7), e.colour2);
        EXPECT_EQ(player(0).score, e.score1);
        EXPECT_EQ(player(1).score, e.score2);
        EXPECT_EQ(m().chaser, e.chaser);
        EXPECT_EQ(m().touchCooldown, e.cooldown);
    }
    // Apart, the cooldown runs out and stays at 0; the next contact counts at once.
    apart();
    frames(15);
    EXPECT_EQ(m().touchCooldown, 0);
    EXPECT_EQ(player(1).score, 1);
    together();
    frames(1);
    EXPECT_EQ(player(1).score, 2);
    EXPECT_EQ(m().chaser, Player1);
}

TEST_F(GameModeTest, RaceScoresTheFirstToReachTheGoalWhenTheSecondArrivesThenMovesItToAFreePlace) {
    mode(race);
    // Solid everywhere but the cells in use and column 70, so the new place is seen to be free.
    for (auto& column : game.levels.tileMap) column.fill(1);
    for (int row = 0; row < 50; ++row) solid(70, row, 0);
    for (auto [c, r] : {std::pair{50, 25}, {49, 25}, {49, 26}, {12, 12}, {62, 37}}) solid(c, r, 0);
    game.frontEnd.settings.collisionDamage = 0;
    struct Case {
        const char* name;
        int first;  // 0 player 1, 1 player 2, 2 both in one frame
        int framesBetween;
        int scorer;
    };
    const Case cases[] = {
        {"player 1, player 2 200 frames later", 0, 200, 0},
        {"player 2, player 1 5 frames later", 1, 5, 1},
        {"both in one frame", 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player(0).score = player(1).score = 0;
        m().raceDecided = m().raceReached1 = m().raceReached2 = 0;
        m().goalX = 400;
        m().goalY = 200;
        if (c.first == 2) {
            onGoal(0);
            onGoal(1);
        } else {
            onGoal(c.first);
            // However long the first stays, the heat stays open.
            frames(30);
            EXPECT_EQ(m().raceDecided, -1);
            EXPECT_EQ(m().raceFirst, c.first == 0 ? Player1 : Player2);
            EXPECT_EQ(c.first == 0 ? m().raceReached1 : m().raceReached2, -1);
            EXPECT_EQ(c.first == 0 ? m().raceReached2 : m().raceReached1, 0);
            away(c.first);
            frames(c.framesBetween - 1);
            EXPECT_EQ(player(0).score + player(1).score, 0);
            EXPECT_EQ(m().goalX, 400);
            onGoal(1 - c.first);
        }
        frames(1);
        EXPECT_EQ(player(c.scorer).score, 1);
        EXPECT_EQ(player(1 - c.scorer).score, 0);
        EXPECT_FALSE(m().goalX == 400 && m().goalY == 200);
        EXPECT_EQ(game.levels.tileMap[m().goalX / 8][m().goalY / 8], 0);
        EXPECT_EQ(m().raceDecided, 0);
        EXPECT_EQ(m().raceReached1, 0);
        EXPECT_EQ(m().raceReached2, 0);
        apart();
        frames(1);
    }
}

TEST_F(GameModeTest, CaptureTheFlagPickUpGoesToPlayer2WhenBothTouchAndTheFlagFollowsItsCarrier) {
    mode(captureTheFlag);
    struct Case {
        bool player1, player2;
        int carried, holder;
    };
    const Case cases[] = {{true, false, -1, Player1}, {false, false, 0, Player1}, {true, true, -1, Player2}, {false, true, -1, Player2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.player1 ? "player 1 " : "") + (c.player2 ? "player 2" : ""));
        m().flagCarried = 0;
        m().flagHolder = Player1;
        m().goalX = 400;
        m().goalY = 200;
        apart();
        if (c.player1) onGoal(0);
        if (c.player2) onGoal(1);
        frames(1);
        EXPECT_EQ(m().flagCarried, c.carried);
        EXPECT_EQ(m().flagHolder, c.holder);
        const Player& carrier = player(c.holder == Player1 ? 0 : 1);
        EXPECT_EQ(m().goalX, c.carried ? carrier.px : 400);
        EXPECT_EQ(m().goalY, c.carried ? carrier.py : 200);
    }
    // Flown away, the carrier takes it along.
    player(1).vx = -30;
    frames(4);
    EXPECT_EQ(m().goalX, player(1).px);
    EXPECT_EQ(player(1).px, 398 - 12);
}

TEST_F(GameModeTest, CaptureTheFlagChangesHandsOnContactAtMostOnceInTenFrames) {
    mode(captureTheFlag);
    together();
    m().flagCarried = -1;
    m().flagHolder = Player1;
    struct Expect {
        int frame, holder, cooldown, goalX;
    };
    const Expect expected[] = {{1, Player2, 10, 305}, {2, Player2, 9, 305}, {10, Player2, 1, 305}, {11, Player1, 10, 300}};
    int played = 0;
    for (const Expect& e : expected) {
        frames(e.frame - played);
        played = e.frame;
        SCOPED_TRACE("frame " + std::to_string(e.frame));
        EXPECT_EQ(m().flagHolder, e.holder);
        EXPECT_EQ(m().flagCarried, -1);
        EXPECT_EQ(m().touchCooldown, e.cooldown);
        EXPECT_EQ(m().goalX, e.goalX);
    }
    // The cooldown runs down in every frame of this mode, the flag carried or not.
    apart();
    m().flagCarried = 0;
    m().touchCooldown = 5;
    frames(3);
    EXPECT_EQ(m().touchCooldown, 2);
}

TEST_F(GameModeTest, CaptureTheFlagScoresOnlyAtTheCarriersOwnBase) {
    mode(captureTheFlag);
    struct Case {
        int carrier, baseOf;
        bool scores;
    };
    const Case cases[] = {{0, 1, false}, {1, 0, false}, {0, 0, true}, {1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("carrier " + std::to_string(c.carrier + 1) + " at base " + std::to_string(c.baseOf + 1));
        player(0).score = player(1).score = 0;
        apart();
        m().flagCarried = -1;
        m().flagHolder = c.carrier == 0 ? Player1 : Player2;
        const Player& base = player(c.baseOf);
        place(c.carrier, 10 * base.homeX, 10 * base.homeY);
        frames(1);
        EXPECT_EQ(player(c.carrier).score, c.scores ? 1 : 0);
        EXPECT_EQ(player(1 - c.carrier).score, 0);
        EXPECT_EQ(m().flagCarried, c.scores ? 0 : -1);
        // Scored, the flag goes to a new place; carried, it sits on the carrier.
        EXPECT_EQ(m().goalX == player(c.carrier).px && m().goalY == player(c.carrier).py, !c.scores);
    }
}

TEST_F(GameModeTest, CaptureTheFlagCarrierShotDownDropsItWhereHeWasAndReentersAtHome) {
    mode(captureTheFlag);
    place(0, 3000, 1000);
    player(0).energy = 3;
    m().flagCarried = -1;
    m().flagHolder = Player1;
    // Player 2's shot reaches (300, 100) in this frame, inside player 1's box.
    game.match.ammoTable[40] = AmmoSlot{-1, 293, 100, 1, 1};
    frames(1);
    EXPECT_EQ(m().flagCarried, 0);
    EXPECT_EQ(m().goalX, 300);
    EXPECT_EQ(m().goalY, 100);
    EXPECT_EQ(player(1).frags, 1);
    EXPECT_EQ(player(0).energy, 72);
    EXPECT_EQ(player(0).x10, 10 * player(0).homeX);
    frames(5);
    EXPECT_EQ(m().flagCarried, 0);
    EXPECT_EQ(m().goalX, 300);
    // The other player shot down leaves the flag with its carrier.
    m().flagCarried = -1;
    place(0, 3000, 1000);
    place(1, 2000, 1000);
    player(1).energy = 0;
    game.match.ammoTable[0] = AmmoSlot{-1, 193, 100, 1, 0};
    frames(1);
    EXPECT_EQ(player(0).frags, 1);
    EXPECT_EQ(m().flagCarried, -1);
    EXPECT_EQ(m().flagHolder, Player1);
    EXPECT_EQ(m().goalX, 300);
}

TEST_F(GameModeTest, AModeChangedMidMatchAppliesItsRulesToTheStateAsItStands) {
    mode(captureTheFlag);
    together();
    m().flagCarried = -1;
    m().flagHolder = Player1;
    m().touchCooldown = 3;
    frames(1);
    ASSERT_EQ(m().goalX, 300);
    // In the other modes the carried flag stays where it was left.
    for (int other : {deathmatch, race, chase}) {
        mode(other);
        place(0, 1000 + 100 * other, 1000);
        frames(1);
        EXPECT_EQ(m().goalX, 300) << other;
        EXPECT_EQ(m().flagCarried, -1) << other;
    }
    // Chase took the cooldown on from where Capture the flag left it (2 after one frame, then 1).
    EXPECT_EQ(m().touchCooldown, 1);
    EXPECT_EQ(player(0).frameColour, 12);
    mode(captureTheFlag);
    frames(1);
    EXPECT_EQ(m().goalX, player(0).px);
}

}  // namespace
}  // namespace rvx::test
