// What the soak checks of the game after every pass: the limits a match keeps, counts that never
// fall, shots inside the table and the world, and no layer written that the pass had no business in.
#pragma once

#include <array>
#include <string>

#include "game/game.h"

namespace rvx::test {

class SoakChecks {
public:
    // The pass about to begin, with the game as the previous pass left it. Gives "" when all is
    // well, or what is wrong.
    std::string atPass(const Game& game, Scene scene);
    // A new session: the game starts over.
    void restart();

private:
    std::string checkMatch(const Game& game, bool midFrame);
    std::string checkLayers(const Game& game, Scene scene);
    std::string checkFrontEnd(const Game& game);

    bool started_ = false;  // the first menu pass has been seen: start-up is over
    Scene previous_ = Scene::title;
    bool havePrevious_ = false;
    std::array<Layer, LayerCount> snapshot_{};
    // The counts of the match under way, which may only grow; a new match starts them again.
    std::array<int, 2> frags_{}, scores_{};
};

}  // namespace rvx::test
