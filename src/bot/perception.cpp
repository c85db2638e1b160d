#include "bot/perception.h"

#include <algorithm>

#include "match/game_modes.h"
#include "view/camera.h"

namespace rvx::bot {
namespace {

// The overview draws a world pixel at a quarter of its place; reading the marker back gives
// the middle of the 4x4 pixels it stands for.
SeenPlace fromOverview(int x, int y) {
    return {OverviewScale * (x / OverviewScale) + OverviewScale / 2, OverviewScale * (y / OverviewScale) + OverviewScale / 2,
            false};
}

SeenPlace placeSeen(int x, int y, const Camera& camera) {
    if (inView(x, y, camera)) return {x, y, true};
    return fromOverview(x, y);
}

// Who-values of the mode state: 0 names player 1, -1 player 2.
int indexOfWho(int who) { return who == 0 ? 0 : 1; }

}  // namespace

Seen perceive(const Game& game, int player, bool level) {
    const MatchState& m = game.match;
    const Player& rival = m.players[1 - player];
    Seen seen;
    seen.player = player;
    seen.own = m.players[player];
    seen.camera = game.view.cameras[player];
    const Camera& camera = seen.camera;

    // The other helicopter is drawn in the view when its reference point is in the window, and
    // always on the overview. Its speed is never shown.
    seen.other = placeSeen(rival.px, rival.py, camera);
    seen.otherFacing = seen.other.exact ? rival.facing : -1;
    seen.otherHome = placeSeen(rival.homeX, rival.homeY, camera);
    seen.goal = placeSeen(m.goalX, m.goalY, camera);
    seen.otherEnergy = rival.energy;
    seen.otherFrags = rival.frags;
    seen.otherScore = rival.score;

    seen.gameMode = game.frontEnd.gameMode;
    seen.ownIsChaser = seen.gameMode == chase && indexOfWho(m.chaser) == player;
    seen.flagCarried = seen.gameMode == captureTheFlag && m.flagCarried != 0;
    seen.ownCarriesFlag = seen.flagCarried && indexOfWho(m.flagHolder) == player;

    // Shots are drawn only by the update, which visits the slots up to the last one in use.
    const int lastSlot = std::clamp(m.lastAmmoSlot, 0, AmmoSlots - 1);
    for (int i = 0; i <= lastSlot; ++i) {
        const AmmoSlot& shot = m.ammoTable[i];
        if (shot.active != -1 || !inView(shot.x, shot.y, camera)) continue;
        seen.shots[seen.shotCount++] = SeenShot{shot.x, shot.y, shot.direction};
    }

    if (!level) return seen;
    seen.hasLevel = true;
    for (int column = 0; column < WorldColumns; ++column) {
        for (int row = 0; row < WorldRows; ++row) {
            if (game.levels.tileMap[column][row] != 0) seen.walls.setSolid(column, row);
        }
    }
    return seen;
}

}  // namespace rvx::bot
