/*
 * Runs the menu as a loop of passes: the arrows change the cursor and game mode, Enter acts on the
 * chosen item, then the items are drawn and the frame is shown. The options and the level
 * selection run nested inside a pass and come back to it, while the first two items end the loop.
 * Cursor, mode and wave angle live in FrontEndState, so they carry over to the next visit.
 */
#include "frontend/main_menu.h"

#include "frontend/credits.h"
#include "frontend/level_selection.h"
#include "frontend/menu_frame.h"
#include "frontend/options_screen.h"
#include "frontend/sine_wave.h"

namespace rvx {
namespace {

constexpr int CentreText = -32768;
constexpr int ItemCount = 5;
constexpr const char* menuItems[ItemCount] = {"New Game", "Return to game", "Options", "Select level", "Quit"};
// The values index menuItems and the first two are also handed out as menuResult, so the order
// must match the array.
enum MenuItem { newGame, returnToGame, options, selectLevel, quit };
constexpr const char* gameModeNames[] = {"Deathmatch", "Chase", "Race", "Capture the flag"};

// The arrows, once per press: the highlight stops at the ends, the game mode wraps around.
void moveByArrows(Game& game) {
    Kit& kit = game.kit;
    FrontEndState& fe = game.frontEnd;
    if (fe.upLatch.pressed(kit.keyDown(scancode::up))) --fe.menuCursor;
    if (fe.downLatch.pressed(kit.keyDown(scancode::down))) ++fe.menuCursor;
    if (fe.leftLatch.pressed(kit.keyDown(scancode::left))) --fe.gameMode;
    if (fe.rightLatch.pressed(kit.keyDown(scancode::right))) ++fe.gameMode;
    if (fe.menuCursor < 0) fe.menuCursor = 0;
    if (fe.menuCursor > ItemCount - 1) fe.menuCursor = ItemCount - 1;
    // Left from 0 gives 3 and right from 3 gives 0; drawItems indexes gameModeNames with the
    // result, so the bounds must fit its four names.
    if (fe.gameMode < 0) fe.gameMode = 3;
    if (fe.gameMode > 3) fe.gameMode = 0;
}

// The items bob on one sine wave, each 7 degrees ahead of the one above it.
void drawItems(Game& game, int itemAngle) {
    const FrontEndState& fe = game.frontEnd;
    for (int i = 0; i < ItemCount; ++i) {
        // itemAngle is a copy, so menuAngle is unaffected. From 350 the five items get 357, 4, 11,
        // 18 and 25.
        itemAngle = (itemAngle + 7) % 360;
        const int y = waveRow(56 + 16 * i, game.resources.sineTable[itemAngle]);
        game.kit.printText(1, menuItems[i], CentreText, y, i == fe.menuCursor ? 15 : 10);
    }
    game.kit.printText(1, gameModeNames[fe.gameMode], CentreText, 191, 9);
    if (!fe.statusLine.empty()) game.kit.printText(1, fe.statusLine, CentreText, 176, 11);
}

}  // namespace

void runMainMenu(Game& game) {
    Kit& kit = game.kit;
    FrontEndState& fe = game.frontEnd;
    for (;;) {
        kit.beginPass(Scene::menu);
        kit.copyLayer(7, 1);
        fe.menuAngle = (fe.menuAngle + 6) % 360;
        kit.printText(1, "Main Menu", CentreText, 0, 12);
        moveByArrows(game);
        // Enter acts while held, so a press that is still down when the menu opens acts at once.
        if (kit.keyDown(scancode::enter)) {
            switch (fe.menuCursor) {
                case newGame:
                case returnToGame:
                    fe.menuResult = fe.menuCursor;
                    return;
                case options:
                    // The options screen also leaves on a held Enter, so without this wait the
                    // same press would close it in its first pass.
                    waitEnterRelease(game, Scene::menu);
                    runOptionsScreen(game);
                    break;
                case selectLevel:
                    waitEnterRelease(game, Scene::menu);
                    runLevelSelection(game);
                    break;
                case quit:
                    runCreditsAndExit(kit);
            }
        }
        drawItems(game, fe.menuAngle);
        finishMenuFrame(game);
        if (kit.keyDown(scancode::escape)) runCreditsAndExit(kit);
    }
}

}  // namespace rvx
