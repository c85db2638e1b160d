// The soak's two players: seeded random keys for every screen, as a restless pair at one keyboard
// would press them, with the help screen, the notice and the credits always answered in the end.
#pragma once

#include <cstdint>
#include <random>

#include "game/game.h"

namespace rvx::test {

class SoakKeys {
public:
    explicit SoakKeys(std::uint32_t seed) : random_(seed) {}

    // Sets the held keys for the pass about to begin on this screen.
    void atPass(const Game& game, Scene scene, KeyTable& keys);

private:
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    void releaseAll(KeyTable& keys);
    // Down for this pass only, if nothing is held: menus act once per press, so a gap follows.
    void tap(KeyTable& keys, int code);
    void menuKeys(const Game& game, KeyTable& keys);
    void optionsKeys(KeyTable& keys);
    void levelKeys(KeyTable& keys);
    void playKeys(KeyTable& keys);

    std::mt19937 random_;
    bool tapped_ = false;  // a key went down in the last pass and comes up in this one
};

}  // namespace rvx::test
