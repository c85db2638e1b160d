#include "match/ammo.h"

#include <algorithm>

#include "view/camera.h"

namespace rvx {
namespace {

constexpr int FireKeys[2] = {scancode::tab, scancode::enter};
constexpr int WorldRight = 639;
// The target's hit box lies 4 pixels left of and above its reference point.
constexpr int HitBoxLeft = 4, HitBoxUp = 4;
// Where a shot's pixel goes on layer 1, from its world position less the view's camera: the
// left view draws it 3 columns left of where it is tested, the right view 2 columns left.
constexpr int ShotScreenX[2] = {5, 214};
constexpr int ShotScreenY = 8;

// The last slot the update visits; held inside the table whatever the state says.
int lastSlot(const MatchState& match) { return std::clamp(match.lastAmmoSlot, 0, AmmoSlots - 1); }

// Slot freed when the shot meets the target's box; the target loses 7 energy.
void hitIfTouching(Game& game, AmmoSlot& shot, int target) {
    Player& p = game.match.players[target];
    const Resources& res = game.resources;
    if (Kit::spritesCollide(shot.x, shot.y, res.ammoSprite, p.px - HitBoxLeft, p.py - HitBoxUp,
                            res.heliSprites[0][target])) {
        shot.active = 0;
        p.energy -= ShotDamage;
    }
}

void drawInView(Game& game, const AmmoSlot& shot, int view) {
    const Camera& camera = game.view.cameras[view];
    if (!inView(shot.x, shot.y, camera)) return;
    game.kit.setPixel(1, shot.x - camera.camX + ShotScreenX[view], shot.y - camera.camY + ShotScreenY, ShotColour);
}

void updateShot(Game& game, AmmoSlot& shot) {
    if (!game.match.stopAmmo) shot.x += shot.direction == 0 ? -ShotSpeed : ShotSpeed;
    if (shot.x < 0 || shot.x > WorldRight) {
        shot.active = 0;
        return;
    }
    const auto& toTile = game.resources.pixelToTile;
    // A shot that strikes a wall is still tested and drawn in this turn.
    if (game.levels.tileMap[toTile[shot.x]][toTile[shot.y]] != 0) shot.active = 0;
    if (shot.owner == 1) hitIfTouching(game, shot, 0);
    if (shot.owner == 0) hitIfTouching(game, shot, 1);
    drawInView(game, shot, 1);
    drawInView(game, shot, 0);
}

}  // namespace

int usableMaxAmmo(const Settings& settings) { return std::clamp(settings.maxAmmo, 0, MaxAmmoLimit); }

AmmoShare ammoShare(const MatchState& match, const Settings& settings, int player) {
    const int maxAmmo = usableMaxAmmo(settings);
    if (player == 0) return {0, maxAmmo};
    return {maxAmmo + 1, lastSlot(match)};
}

void setLastAmmoSlot(Game& game, bool newMatch) {
    const int wanted = 2 * usableMaxAmmo(game.frontEnd.settings) + 1;
    int& last = game.match.lastAmmoSlot;
    if (newMatch || wanted > last) last = wanted;
}

void fireIfHeld(Game& game, int player) {
    if (!game.kit.keyDown(FireKeys[player])) return;
    MatchState& match = game.match;
    const Player& shooter = match.players[player];
    const AmmoShare share = ammoShare(match, game.frontEnd.settings, player);
    for (int i = share.first; i <= share.last; ++i) {
        AmmoSlot& slot = match.ammoTable[i];
        if (slot.active) continue;
        slot.active = -1;
        slot.owner = player;
        slot.x = shooter.facing == 0 ? shooter.px - 1 : shooter.px + 7;
        slot.y = shooter.py;
        slot.direction = shooter.facing;
        return;
    }
}

void updateShots(Game& game) {
    const int last = lastSlot(game.match);
    for (int i = 0; i <= last; ++i) {
        AmmoSlot& shot = game.match.ammoTable[i];
        if (shot.active == -1) updateShot(game, shot);
    }
}

}  // namespace rvx
