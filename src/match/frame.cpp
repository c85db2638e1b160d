#include "match/frame.h"

#include "match/ammo.h"
#include "match/collisions.h"
#include "match/debug_keys.h"
#include "match/flight.h"
#include "match/game_modes.h"
#include "view/camera.h"
#include "view/compose.h"
#include "view/frame_pacing.h"
#include "view/hud.h"
#include "view/noise_effect.h"
#include "view/view_contents.h"

namespace rvx {
namespace {

constexpr int PlainFrameColour = 15;

// A step that treats both players: player 1's part first.
template <class Step>
void bothPlayers(MatchState& match, Step step) {
    step(match.players[0]);
    step(match.players[1]);
}

void resetFrameColours(Player& player) { player.frameColour = PlainFrameColour; }

bool escapeHeld(Game& game) {
    if (!game.kit.keyDown(scancode::escape)) return false;
    game.frontEnd.menuCursor = 1;  // "Return to game"
    return true;
}

}  // namespace

bool playFrame(Game& game) {
    Kit& kit = game.kit;
    MatchState& match = game.match;
    const Settings& settings = game.frontEnd.settings;

    startComposing(kit);                                //  1. the play screen's background into layer 1
    steer(kit, match.players[0], player1Keys);          //  2. player 1: A, D, W, S,
    fireIfHeld(game, 0);                                //     then Tab fires
    steer(kit, match.players[1], player2Keys);          //  3. player 2: the arrows,
    fireIfHeld(game, 1);                                //     then Enter fires
    readDebugKeys(game);                                //  4. debug keys
    bothPlayers(match, limitSpeedAndMove);              //  5. speed limit and move
    bothPlayers(match, holdInsideWorld);                //  6. world limits
    bothPlayers(match, takeWholePixels);                //  7. whole pixels
    wallTests(game);                                    //  8. walls
    updateCameras(game);                                //  9. cameras
    bothPlayers(match, resetFrameColours);              // 10. view frames white
    const Touches touches = overlapTests(game);         // 11. overlaps
    applyGameModeRules(game, touches);                  // 12. rules of the game mode
    flipRotor(game.view);                               // 13. the other rotor picture
    drawPlayerView(game, 0);                            // 14. left view
    drawPlayerView(game, 1);                            // 15. right view
    updateShots(game);                                  // 16. shots
    drawOverviewMarkers(game);                          // 17. overview markers
    drawScoreTexts(game);                               // 18. frags and scores
    reenterThoseOutOfEnergy(game);                      // 19. re-entries
    drawEnergyBars(game);                               // 20. energy bars
    if (settings.noiseEffect) applyNoiseEffect(kit);    // 21. "3D-Acceleration"
    waitRetraceAsSet(kit, settings);                    // 22. retrace wait
    showComposed(kit);                                  // 23. onto the screen
    rememberPositions(match);                           // 24. previous-frame positions
    return escapeHeld(game);                            // 25. Escape
}

}  // namespace rvx
