/*
 * Builds one player's view on layer 1 from back to front: world, homes, helicopters, goal, with
 * the player's own home and helicopter over the rival's. ViewPlace joins the camera to the
 * window's origin and turns world positions into layer positions for the sprites. The cameras must
 * be up to date before drawPlayerView runs.
 */
#include "view/view_contents.h"

#include "view/camera.h"
#include "view/draw_view.h"

namespace rvx {
namespace {

// Where a picture drawn around a reference point starts, relative to that point.
constexpr int HomeLeft = 8, HomeUp = 8;
constexpr int HeliLeft = 7, HeliUp = 4;
constexpr int GoalLeft = 4, GoalUp = 8;

struct ViewPlace {
    Camera camera;
    ViewOrigin origin;
    // The layer-1 position of world pixel (wx, wy).
    int x(int wx) const { return wx - camera.camX + origin.ox; }
    int y(int wy) const { return wy - camera.camY + origin.oy; }
};

void drawHome(Game& game, const ViewPlace& place, int player) {
    const Player& p = game.match.players[player];
    // The reference point alone decides: a home whose point lies just outside is left out, even if
    // part of its picture would reach into the window.
    if (!inView(p.homeX, p.homeY, place.camera)) return;
    game.kit.putSprite(1, place.x(p.homeX - HomeLeft), place.y(p.homeY - HomeUp), game.resources.homeSprites[player]);
}

// Makes no view test itself. drawPlayerView tests the rival first; the own helicopter goes
// without, as the camera follows it.
void drawHelicopter(Game& game, const ViewPlace& place, int player) {
    const Player& p = game.match.players[player];
    // rotorToggle is -1 or 0, so this is rotor frame 0 or 1.
    const SpriteBuffer& picture = game.resources.heliSprites[game.view.rotorToggle + 1][player];
    game.kit.putSpriteFlipped(1, place.x(p.px - HeliLeft), place.y(p.py - HeliUp), picture, p.facing);
}

void drawGoal(Game& game, const ViewPlace& place) {
    const MatchState& m = game.match;
    if (!inView(m.goalX, m.goalY, place.camera)) return;
    game.kit.putSprite(1, place.x(m.goalX - GoalLeft), place.y(m.goalY - GoalUp), game.resources.goalSprite);
}

}  // namespace

// Swaps -1 and 0, which keeps rotorToggle + 1 a valid picture index in drawHelicopter. Both
// helicopters share this one value.
void flipRotor(ViewState& view) { view.rotorToggle = ~view.rotorToggle; }  // NOT of a -1/0 truth value

void drawPlayerView(Game& game, int own) {
    const int other = 1 - own;
    const ViewPlace place{game.view.cameras[own], viewOrigins[own]};
    drawView(game, place.camera, place.origin.ox, place.origin.oy, game.match.players[own].frameColour);
    drawHome(game, place, other);
    drawHome(game, place, own);
    const Player& rival = game.match.players[other];
    if (inView(rival.px, rival.py, place.camera)) drawHelicopter(game, place, other);
    drawHelicopter(game, place, own);
    drawGoal(game, place);
}

}  // namespace rvx
