/*
 * Judges each pass by what it left in the game and stops at the first breach. atPass is the way
 * in: from the scene that has just run and the one about to begin it decides whether the match is
 * checked, whether it stands in mid-frame and which layers may have changed. Frags, scores and
 * layers are held against values kept from earlier passes, so restart has to come before another
 * Game is watched.
 */
#include "soak_checks.h"

namespace rvx::test {
namespace {

bool within(int value, int low, int high) { return value >= low && value <= high; }
// Flags hold -1 for true, so a plain 1 fails here.
bool truth(int value) { return value == 0 || value == -1; }

std::string player(int p) { return "player " + std::to_string(p + 1) + " "; }

}  // namespace

// previous_ and snapshot_ may stay stale: while havePrevious_ is false neither is read before
// atPass has written it again.
void SoakChecks::restart() {
    started_ = false;
    havePrevious_ = false;
    frags_.fill(0);
    scores_.fill(0);
}

std::string SoakChecks::checkMatch(const Game& game, bool midFrame) {
    const MatchState& match = game.match;
    for (int p = 0; p < 2; ++p) {
        const Player& pl = match.players[p];
        // x10 and y10 count tenths of a pixel: 6390 is column 639, the world's last.
        if (!within(pl.x10, 0, 6390) || !within(pl.y10, 0, 3990)) return player(p) + "outside the world";
        if (!within(pl.px, 0, 639) || !within(pl.py, 0, 399)) return player(p) + "whole pixels outside the world";
        // Mid-frame the keys of this frame have changed the velocity, and the limit comes after.
        const int limit = midFrame ? 64 : 60;
        // A speed of 62 passes in mid-frame but fails once the frame is finished.
        if (!within(pl.vx, -limit, limit) || !within(pl.vy, -limit, limit)) return player(p) + "faster than the limit";
        if (!within(pl.energy, 0, 72)) return player(p) + "energy " + std::to_string(pl.energy) + " where the bars show it";
        if (pl.facing != 0 && pl.facing != 1) return player(p) + "facing neither way";
        if (!within(pl.homeX, 0, 639) || !within(pl.homeY, 0, 399)) return player(p) + "home outside the world";
        if (!midFrame && pl.frameColour != 15 && pl.frameColour != 12) return player(p) + "view frame in a wrong colour";
        // Equal counts pass, while 3 followed by 2 fails. The kept counts are replaced only after
        // both comparisons.
        if (pl.frags < frags_[p]) return player(p) + "frags fell";
        if (pl.score < scores_[p]) return player(p) + "score fell";
        frags_[p] = pl.frags;
        scores_[p] = pl.score;
    }
    if (!within(match.lastAmmoSlot, 0, AmmoSlots - 1)) return "lastAmmoSlot outside the table";
    for (int i = 0; i < AmmoSlots; ++i) {
        const AmmoSlot& slot = match.ammoTable[i];
        // This holds for free slots and in mid-frame too; the tests below look only at shots in
        // flight after a finished frame.
        if (!truth(slot.active)) return "slot " + std::to_string(i) + " neither free nor in flight";
        // Mid-frame, a shot fired in this frame has not been moved or tested yet.
        if (!slot.active || midFrame) continue;
        const std::string at = "shot in slot " + std::to_string(i) + " ";
        if (i > match.lastAmmoSlot) return at + "beyond lastAmmoSlot";
        if (!within(slot.x, 0, 639) || !within(slot.y, 0, 399)) return at + "outside the world";
        if (slot.direction != 0 && slot.direction != 1) return at + "flying neither way";
        if (slot.owner != 0 && slot.owner != 1) return at + "owned by nobody";
    }
    if (!within(match.goalX, 0, 639) || !within(match.goalY, 0, 399)) return "goal outside the world";
    // Who-values use the same pair as the flags, so chaser is 0 or -1 and not a player index of 1.
    for (int value : {match.chaser, match.raceReached1, match.raceReached2, match.raceDecided, match.raceFirst,
                      match.flagCarried, match.flagHolder, match.debugKeysActive, match.stopAmmo, match.noCollision}) {
        if (!truth(value)) return "a truth value or who-value of the match is neither -1 nor 0";
    }
    if (!within(match.touchCooldown, 0, 10)) return "touchCooldown outside 0-10";
    // Step 23 shows the frame composed in layer 1.
    if (!midFrame && game.kit.layer(0) != game.kit.layer(1)) return "the screen does not show the composed frame";
    return "";
}

std::string SoakChecks::checkFrontEnd(const Game& game) {
    const FrontEndState& fe = game.frontEnd;
    if (!within(fe.menuCursor, 0, 4)) return "menu cursor outside the items";
    if (!within(fe.gameMode, 0, 3)) return "no such game mode";
    // lastLevel is itself a valid index: with a single level it is 0.
    if (!within(game.levels.selectedLevel, 0, game.levels.lastLevel)) return "selected level outside the directory";
    for (std::uint8_t component : game.kit.displayPalette()) {
        if (component > 63) return "a palette component above 63";
    }
    return "";
}

// Menus draw into layers 1 and 0 only and a frame into 1 and 0 only, the help screen into 0:
// whatever reaches the world (2-5), the play screen's background (6) or the menu picture (7) was
// written outside its layer. Only a new game, between the menu and the first frame, redraws 2-6.
std::string SoakChecks::checkLayers(const Game& game, Scene scene) {
    const bool rebuilt = scene == Scene::play && previous_ != Scene::play && previous_ != Scene::help;
    // On entering play from a screen other than help, layers 2 to 6 are exempt and the comparison
    // starts at 7.
    const int first = rebuilt ? 7 : 2;
    std::string error;
    for (int n = first; n < LayerCount && error.empty(); ++n) {
        if (game.kit.layer(n) != snapshot_[n]) error = "layer " + std::to_string(n) + " changed";
    }
    // Exempt layers are copied too, so the next pass is compared with the new drawing. The copy
    // must follow the comparison, or no change would show.
    for (int n = 2; n < LayerCount; ++n) snapshot_[n] = game.kit.layer(n);
    return error;
}

std::string SoakChecks::atPass(const Game& game, Scene scene) {
    std::string error;
    if (scene == Scene::menu) started_ = true;
    if (started_ && havePrevious_) {
        // A new match starts its counts from 0.
        if (scene == Scene::play && previous_ != Scene::play && previous_ != Scene::help &&
            game.frontEnd.menuResult == 0) {
            // With any other menuResult the counts stay, and the match is still held to those it
            // had before the menu.
            frags_.fill(0);
            scores_.fill(0);
        }
        // The scene that ran decides: play to menu is checked as a finished frame, play to help as
        // mid-frame, and help back to play as finished again.
        if (previous_ == Scene::play || previous_ == Scene::help) error = checkMatch(game, scene == Scene::help);
        if (error.empty()) error = checkFrontEnd(game);
        if (error.empty()) error = checkLayers(game, scene);
    } else if (started_) {
        // The first menu pass has nothing to compare with, so it only fills the snapshot.
        for (int n = 2; n < LayerCount; ++n) snapshot_[n] = game.kit.layer(n);
    }
    previous_ = scene;
    // Passes before the first menu leave this false, so start-up drawing is not compared.
    havePrevious_ = started_;
    return error;
}

}  // namespace rvx::test
