// In-process net matches: a Game on the bundled data set behind a net platform, a small arena
// that reads the clock all the time, the set-up of a match, and a pilot that goes for what
// scores in the mode, so goals are reached and flags carried.
#pragma once

#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "game/game.h"
#include "levels/level_directory.h"
#include "net/match_setup.h"
#include "net/net_input.h"
#include "net/net_platform.h"
#include "platform/headless/headless_platform.h"
#include "shell/resources.h"

namespace rvx::test {

// The bundled data set is read in place; nothing here writes to it.
inline void enterBundledData() {
    static const bool entered = ::chdir(RVX_TEST_DATA) == 0;
    if (!entered) throw std::runtime_error("no bundled data set at " RVX_TEST_DATA);
}

struct NetGame {
    HeadlessPlatform headless;
    net::NetPlatform platform{headless};
    Game game{platform};

    // options: a script, for a test whose code makes passes of its own.
    explicit NetGame(HeadlessOptions options = {}) : headless(std::move(options)) {
        enterBundledData();
        Kit& kit = game.kit;
        kit.kitInit(7, 0, 0);
        kit.enterGraphicsMode();
        loadResourcesPartOne(game);
        readLevelDirectory(game);
        loadResourcesPartTwo(game);
        kit.installKeyboard();
        game.resources.viewBuffer.assign(static_cast<std::size_t>(Kit::spriteBytes(0, 0, 95, 71)), 0);
    }
};

struct BundledLevel {
    std::string name, file;
    TileMap tiles{};
};

inline std::vector<BundledLevel> bundledLevels() {
    NetGame g;
    std::vector<BundledLevel> levels;
    for (const LevelEntry& entry : g.game.levels.directory) {
        BundledLevel level{entry.name, entry.fileName, {}};
        if (readLevelGrid(entry.fileName, level.tiles)) levels.push_back(level);
    }
    return levels;
}

// All walls but a box of 7 x 5 cells: both helicopters, their bases and the goal lie close
// together, so race heats are decided and flags carried home all the time, and every one of
// those moves the goal to a place drawn with the time of day.
inline TileMap boxArena() {
    TileMap tiles{};
    for (auto& column : tiles) column.fill(1);
    for (int x = 37; x < 44; ++x) {
        for (int y = 22; y < 27; ++y) tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = 0;
    }
    return tiles;
}

inline net::MatchSetup setupOf(const TileMap& tiles, int gameMode, bool effect, int inputDelay = 2) {
    net::MatchSetup s;
    s.matchId = 7;
    s.gameMode = gameMode;
    s.settings = Settings{1, effect ? 1 : 0, 1, 1, 16};
    s.levelName = "test";
    s.levelFile = "test.lvl";
    s.randomState = 0x2545f4914f6cdd1dULL;
    s.startTime = 43210.125;
    s.inputDelay = inputDelay;
    s.speed = 1;
    s.tiles = tiles;
    return s;
}

// Flies player `p` at what scores in the mode, with a share of random keys so it gets off
// walls, and fires often.
class Pilot {
public:
    explicit Pilot(unsigned seed) : random_(seed) {}

    net::Input next(const Game& game, int p) {
        const MatchState& m = game.match;
        const Player& me = m.players[static_cast<std::size_t>(p)];
        const Player& other = m.players[static_cast<std::size_t>(1 - p)];
        int tx = other.px, ty = other.py;
        const int mode = game.frontEnd.gameMode;
        const bool carrying = mode == 3 && m.flagCarried && m.flagHolder == (p == 0 ? 0 : -1);
        if (mode == 2 || (mode == 3 && !m.flagCarried)) {
            tx = m.goalX;
            ty = m.goalY;
        } else if (carrying) {
            tx = me.homeX;
            ty = me.homeY;
        }
        net::Input input = 0;
        if (chance(0.25)) {
            input = static_cast<net::Input>(random_() & net::FlightBits);
        } else {
            if (tx < me.px - 3) input |= net::inputBit::left;
            if (tx > me.px + 3) input |= net::inputBit::right;
            if (ty < me.py - 3) input |= net::inputBit::up;
            if (ty > me.py + 3) input |= net::inputBit::down;
        }
        if (chance(0.3)) input |= net::inputBit::fire;
        return input;
    }

private:
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    std::mt19937 random_;
};

}  // namespace rvx::test
