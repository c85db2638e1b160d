#include "frontend/backdrop.h"

#include <cmath>

#include "frontend/sine_wave.h"

namespace rvx {
namespace {

constexpr int FlyingObjects = 11;  // of the table's 21 records, only these are moved and drawn

// floor(rnd x n): a whole number from 0 to n - 1.
int randomBelow(Kit& kit, int n) { return static_cast<int>(std::floor(kit.rnd() * n)); }

void launch(Kit& kit, BackdropObject& object) {
    // Only part of the generator's state is replaced, so helicopters launched within one tick
    // of the clock still differ.
    kit.mixTimeOfDay();
    object.x = 330;
    object.speed = randomBelow(kit, 8) + 3;
    object.baseY = randomBelow(kit, 200);
    object.look = randomBelow(kit, 2);
    object.angleStep = randomBelow(kit, 6) + 1;
}

}  // namespace

void resetBackdrop(Game& game) {
    for (BackdropObject& object : game.frontEnd.backdropObjects) {
        object.speed = randomBelow(game.kit, 6) + 1;
        object.x = -20;
    }
}

void runBackdropStep(Game& game) {
    Kit& kit = game.kit;
    int& rotorToggle = game.view.rotorToggle;
    for (int i = 0; i < FlyingObjects; ++i) {
        BackdropObject& object = game.frontEnd.backdropObjects[i];
        object.x -= object.speed;
        object.angle = (object.angle + object.angleStep) % 360;
        if (object.x < -10) launch(kit, object);
        rotorToggle = ~rotorToggle;
        const int y = waveRow(object.baseY, game.resources.sineTable[object.angle]);
        kit.putSprite(1, object.x, y, game.resources.heliSprites[rotorToggle + 1][object.look]);
    }
}

}  // namespace rvx
