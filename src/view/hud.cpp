/*
 * Draws the match state onto layer 1 without changing it. Nothing here erases older marks, so a
 * fresh background has to be in place first.
 */
#include "view/hud.h"

#include "view/number_text.h"

namespace rvx {
namespace {

constexpr int CentreText = -32768;
constexpr int PlayerColour[2] = {12, 10};  // light red, light green
constexpr int HomeMarkerColour[2] = {4, 2};
constexpr int GoalMarkerColour = 14;

// The overview shows the world at a quarter of its size, from (80, 98) on.
void mark(Kit& kit, int wx, int wy, int colour) { kit.setPixel(1, wx / 4 + 80, wy / 4 + 98, colour); }

}  // namespace

void drawOverviewMarkers(Game& game) {
    Kit& kit = game.kit;
    const MatchState& m = game.match;
    // Both bases go down before either helicopter, so a helicopter at home is not hidden by a
    // base.
    for (int p = 0; p < 2; ++p) mark(kit, m.players[p].homeX, m.players[p].homeY, HomeMarkerColour[p]);
    for (int p = 0; p < 2; ++p) mark(kit, m.players[p].px, m.players[p].py, PlayerColour[p]);
    mark(kit, m.goalX, m.goalY, GoalMarkerColour);
}

void drawScoreTexts(Game& game) {
    Kit& kit = game.kit;
    const int top[2] = {8, 32};
    for (int p = 0; p < 2; ++p) {
        const Player& player = game.match.players[p];
        // numberText brings its own blank or minus sign, hence no space after the colon.
        kit.printText(1, "Frags:" + numberText(player.frags), CentreText, top[p], PlayerColour[p]);
        kit.printText(1, "Score:" + numberText(player.score), CentreText, top[p] + 8, PlayerColour[p]);
    }
}

void drawEnergyBars(Game& game) {
    Kit& kit = game.kit;
    const int left[2] = {105, 209};
    for (int p = 0; p < 2; ++p) {
        const int energy = game.match.players[p].energy;
        // Row 80 is fixed and the top moves: energy 50 fills rows 30 to 80, and energy 0 still
        // leaves one row.
        kit.fillBox(1, left[p], 80 - energy, left[p] + 5, 80, PlayerColour[p]);
    }
}

}  // namespace rvx
