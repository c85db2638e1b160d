// The computer pilots: which players the computer flies, at what skill, and their keys each pass.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "game/game.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace rvx::bot {

enum class Level { easy, normal, hard };

// "easy", "normal", "hard"; nothing for any other word.
std::optional<Level> levelFromName(std::string_view name);
const char* nameOfLevel(Level level);

struct ComputerSetup {
    std::array<std::optional<Level>, 2> players;  // player 1's first; empty: a person flies
    std::uint64_t seed = 1;                       // the pilots' own random numbers start here
};

class Pilot;

class ComputerPlayers {
public:
    explicit ComputerPlayers(const ComputerSetup& setup);
    ~ComputerPlayers();
    ComputerPlayers(const ComputerPlayers&) = delete;
    ComputerPlayers& operator=(const ComputerPlayers&) = delete;

    // At the start of every pass, after the keyboard or the script and before the recorder. In a
    // play pass each computer player holds its five keys (taken over in the key table); in any
    // other scene every key it took is given back and it presses nothing. A play pass after the
    // main menu's "New Game" starts its memory afresh; "Return to game" keeps it.
    void pass(Scene scene, const Game& game, KeyTable& keys);

private:
    ComputerSetup setup_;
    std::array<std::unique_ptr<Pilot>, 2> pilots_;
    bool inPlay_ = false;
    bool leftForMenu_ = false;  // a main-menu pass since the last play pass
};

}  // namespace rvx::bot
