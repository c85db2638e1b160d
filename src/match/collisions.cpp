#include "match/collisions.h"

namespace rvx {
namespace {

constexpr int CaptureTheFlag = 3;

// Who-values of the mode state: 0 names player 1, -1 player 2.
int whoValue(int player) { return player == 0 ? 0 : -1; }

void wallTest(Game& game, Player& p) {
    const auto& toTile = game.resources.pixelToTile;
    // Only the reference point counts; the rest of the picture may overlap a wall.
    if (game.levels.tileMap[toTile[p.px]][toTile[p.py]] == 0) return;
    p.x10 = p.prevX10;
    p.y10 = p.prevY10;
    p.px = p.prevPx;
    p.py = p.prevPy;
    p.vx = 0;
    p.vy = 0;
    if (game.frontEnd.settings.collisionDamage) p.energy -= 1;
}

// The box of player's helicopter against the box of a picture at (x, y). Both rotor pictures
// have the same size, so the first stands for the helicopter.
int helicopterTouches(const Game& game, int player, int x, int y, const SpriteBuffer& picture) {
    const Player& p = game.match.players[player];
    return Kit::spritesCollide(p.px, p.py, game.resources.heliSprites[0][player], x, y, picture);
}

void reenterIfOutOfEnergy(Game& game, int player) {
    MatchState& m = game.match;
    Player& p = m.players[player];
    if (p.energy >= 0) return;
    m.players[1 - player].frags += 1;
    p.x10 = p.homeX * 10;
    p.y10 = p.homeY * 10;
    // Moved together with x10 and y10, so that a wall contact in the next frame puts the
    // helicopter back here rather than where its energy ran out.
    p.px = p.homeX;
    p.py = p.homeY;
    p.vx = 0;
    p.vy = 0;
    p.energy = FullEnergy;
    if (game.frontEnd.gameMode == CaptureTheFlag && m.flagHolder == whoValue(player)) m.flagCarried = 0;
}

}  // namespace

void wallTests(Game& game) {
    if (game.match.noCollision) return;
    for (Player& p : game.match.players) wallTest(game, p);
}

Touches overlapTests(const Game& game) {
    const MatchState& m = game.match;
    const Resources& res = game.resources;
    const Player& one = m.players[0];
    const Player& two = m.players[1];
    Touches t;
    t.touchHelicopters = helicopterTouches(game, 0, two.px, two.py, res.heliSprites[0][1]);
    t.touchGoal1 = helicopterTouches(game, 0, m.goalX, m.goalY, res.goalSprite);
    t.touchGoal2 = helicopterTouches(game, 1, m.goalX, m.goalY, res.goalSprite);
    t.touchHome1 = helicopterTouches(game, 0, one.homeX, one.homeY, res.homeSprites[0]);
    t.touchHome2 = helicopterTouches(game, 1, two.homeX, two.homeY, res.homeSprites[1]);
    return t;
}

void reenterThoseOutOfEnergy(Game& game) {
    for (int player = 0; player < 2; ++player) reenterIfOutOfEnergy(game, player);
}

void rememberPositions(MatchState& match) {
    for (Player& p : match.players) {
        p.prevX10 = p.x10;
        p.prevY10 = p.y10;
        p.prevPx = p.px;
        p.prevPy = p.py;
    }
}

}  // namespace rvx
