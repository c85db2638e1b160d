#include "soak_keys.h"

namespace rvx::test {
namespace {

// Flight and fire keys of both players, each held and let go at random.
constexpr int PlayKeys[] = {scancode::a, scancode::d, scancode::w, scancode::s, scancode::tab,
                            scancode::left, scancode::right, scancode::up, scancode::down, scancode::enter};

}  // namespace

void SoakKeys::releaseAll(KeyTable& keys) {
    for (int code = 0; code < KeyCount; ++code) {
        if (keys.held[code]) keys.set(code, false);
    }
}

void SoakKeys::tap(KeyTable& keys, int code) {
    releaseAll(keys);
    keys.set(code, true);
    tapped_ = true;
}

void SoakKeys::menuKeys(const Game& game, KeyTable& keys) {
    const int roll = pick(100);
    if (roll < 20) return tap(keys, scancode::up);
    if (roll < 40) return tap(keys, scancode::down);
    if (roll < 50) return tap(keys, scancode::left);
    if (roll < 60) return tap(keys, scancode::right);
    if (roll < 90) {
        // Quit only now and then: the credits end the session, and a new one starts.
        if (game.frontEnd.menuCursor == 4 && !chance(0.05)) return tap(keys, scancode::up);
        return tap(keys, scancode::enter);
    }
    if (roll == 99 && chance(0.2)) return tap(keys, scancode::escape);
}

void SoakKeys::optionsKeys(KeyTable& keys) {
    const int roll = pick(100);
    if (roll < 60) return tap(keys, scancode::one + pick(5));
    if (roll < 63) return tap(keys, scancode::s);
    if (roll < 75) return tap(keys, scancode::enter);
}

void SoakKeys::levelKeys(KeyTable& keys) {
    const int roll = pick(100);
    if (roll < 40) return tap(keys, scancode::up);
    if (roll < 80) return tap(keys, scancode::down);
    if (roll < 95) return tap(keys, scancode::enter);
}

void SoakKeys::playKeys(KeyTable& keys) {
    // Escape is held for one frame, so the next pass, the menu's, starts from no keys but what
    // the players kept on holding.
    if (keys.held[scancode::escape]) keys.set(scancode::escape, false);
    for (int code : PlayKeys) {
        if (chance(0.08)) keys.set(code, !keys.held[code]);
    }
    // The debug keys: both Shift keys now and then, F10 with 1, 2 or H rarely, each for a frame.
    const bool shifts = chance(0.0005);
    keys.set(scancode::leftShift, shifts);
    keys.set(scancode::rightShift, shifts);
    const bool f10 = chance(0.003);
    keys.set(scancode::f10, f10);
    keys.set(scancode::one, f10 && chance(0.5));
    keys.set(scancode::two, f10 && chance(0.5));
    keys.set(scancode::h, f10 && chance(0.2));
    if (chance(1.0 / 600)) keys.set(scancode::escape, true);
}

void SoakKeys::atPass(const Game& game, Scene scene, KeyTable& keys) {
    if (scene == Scene::play) {
        tapped_ = false;
        return playKeys(keys);
    }
    if (tapped_) {
        releaseAll(keys);
        tapped_ = false;
        return;
    }
    switch (scene) {
        case Scene::menu:
            return menuKeys(game, keys);
        case Scene::options:
            return optionsKeys(keys);
        case Scene::levels:
            return levelKeys(keys);
        default:
            // The title, the help screen, the notice, the credits and the farewell wait for Enter;
            // sometimes other keys come first.
            return tap(keys, chance(0.7) ? scancode::enter : scancode::space);
    }
}

}  // namespace rvx::test
