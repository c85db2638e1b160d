/*
 * Scores the current mode from the contacts found earlier in the frame, and moves the goal object,
 * which also serves as the flag. Each mode keeps its progress in MatchState between frames. Chase
 * and capture the flag share one cooldown, which stops a lasting contact from swapping the roles
 * in every frame. The contacts are not tested again after a move, so a new goal place counts from
 * the next frame.
 */
#include "match/game_modes.h"

#include "levels/world_build.h"

namespace rvx {
namespace {

// Who-values of the mode state: 0 names player 1, -1 player 2; NOT gives the other player.
constexpr int Player1 = 0, Player2 = -1;
int playerIndex(int who) { return who == Player1 ? 0 : 1; }
// ~0 is -1 and ~-1 is 0, so this works only on those two values; 1 would become -2.
int otherPlayer(int who) { return ~who; }

void moveGoal(Game& game) {
    const WorldPoint place = randomFreePlace(game);
    game.match.goalX = place.x;
    game.match.goalY = place.y;
}

void countDownCooldown(MatchState& m) {
    if (m.touchCooldown > 0) m.touchCooldown -= 1;
}

void chaseRules(MatchState& m, const Touches& t) {
    // Marked before a tag, so the frame of the tag still shows the old chaser.
    m.players[playerIndex(m.chaser)].frameColour = ChaserFrameColour;
    // Counted before the test: a tag sets 10, the next frame makes it 9, and the tenth frame after
    // the tag can tag again.
    countDownCooldown(m);
    if (m.touchCooldown == 0 && t.touchHelicopters) {
        // Score before the swap, or the point would go to the player just caught.
        m.players[playerIndex(m.chaser)].score += 1;
        m.chaser = otherPlayer(m.chaser);
        m.touchCooldown = TouchCooldownFrames;
    }
}

void raceRules(Game& game, const Touches& t) {
    MatchState& m = game.match;
    if (t.touchGoal1) {
        m.raceReached1 = -1;
        if (!m.raceDecided) {
            // Player 1 is tested first, so he is the first when both arrive in the same frame.
            m.raceFirst = Player1;
            m.raceDecided = -1;
        }
    }
    if (t.touchGoal2) {
        m.raceReached2 = -1;
        if (!m.raceDecided) {
            m.raceFirst = Player2;
            m.raceDecided = -1;
        }
    }
    // The heat is won only when the second player arrives too.
    if (m.raceReached1 && m.raceReached2) {
        m.players[playerIndex(m.raceFirst)].score += 1;
        moveGoal(game);
        m.raceDecided = m.raceReached1 = m.raceReached2 = 0;
    }
}

void captureTheFlagRules(Game& game, const Touches& t) {
    MatchState& m = game.match;
    if (!m.flagCarried) {
        if (t.touchGoal1) {
            m.flagHolder = Player1;
            m.flagCarried = -1;
        }
        if (t.touchGoal2) {
            m.flagHolder = Player2;
            m.flagCarried = -1;
        }
    }
    // Runs down even while the flag lies free, so a later pickup is not held up by an old contact.
    countDownCooldown(m);
    if (!m.flagCarried) return;
    if (m.touchCooldown == 0 && t.touchHelicopters) {
        m.flagHolder = otherPlayer(m.flagHolder);
        m.touchCooldown = TouchCooldownFrames;
    }
    // Looked up after a possible handover, so the flag jumps to its new carrier in the same frame.
    Player& carrier = m.players[playerIndex(m.flagHolder)];
    m.goalX = carrier.px;
    m.goalY = carrier.py;
    const int atOwnBase = m.flagHolder == Player1 ? t.touchHome1 : t.touchHome2;
    if (atOwnBase) {
        carrier.score += 1;
        m.flagCarried = 0;
        // Replaces the carrier's position stored above as the goal's place.
        moveGoal(game);
    }
}

}  // namespace

void applyGameModeRules(Game& game, const Touches& touches) {
    switch (game.frontEnd.gameMode) {
        case chase:
            chaseRules(game.match, touches);
            break;
        case race:
            raceRules(game, touches);
            break;
        case captureTheFlag:
            captureTheFlagRules(game, touches);
            break;
        default:  // Deathmatch scores nothing beyond the frags
            break;
    }
}

}  // namespace rvx
