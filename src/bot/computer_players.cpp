#include "bot/computer_players.h"

#include "bot/perception.h"
#include "bot/pilot.h"
#include "match/flight.h"

namespace rvx::bot {
namespace {

// Each player's fire key, beside the direction keys of the flight.
constexpr int FireKey[2] = {scancode::tab, scancode::enter};
constexpr FlightKeys DirectionKeys[2] = {player1Keys, player2Keys};

void hold(KeyTable& keys, int player, const PilotKeys& pressed) {
    const FlightKeys& k = DirectionKeys[player];
    keys.takeOver(k.left, pressed.stick.left);
    keys.takeOver(k.right, pressed.stick.right);
    keys.takeOver(k.up, pressed.stick.up);
    keys.takeOver(k.down, pressed.stick.down);
    keys.takeOver(FireKey[player], pressed.fire);
}

// Two pilots of one seed still fly apart.
std::uint64_t seedOf(std::uint64_t seed, int player) { return seed * 2 + static_cast<std::uint64_t>(player); }

}  // namespace

std::optional<Level> levelFromName(std::string_view name) {
    if (name == "easy") return Level::easy;
    if (name == "normal") return Level::normal;
    if (name == "hard") return Level::hard;
    return std::nullopt;
}

const char* nameOfLevel(Level level) {
    switch (level) {
        case Level::easy: return "easy";
        case Level::normal: return "normal";
        case Level::hard: return "hard";
    }
    return "normal";
}

ComputerPlayers::ComputerPlayers(const ComputerSetup& setup) : setup_(setup) {
    for (int p = 0; p < 2; ++p) {
        if (setup.players[p]) pilots_[p] = std::make_unique<Pilot>(*setup.players[p], seedOf(setup.seed, p));
    }
}

ComputerPlayers::~ComputerPlayers() = default;

void ComputerPlayers::pass(Scene scene, const Game& game, KeyTable& keys) {
    if (scene != Scene::play) {
        // Enter is player 2's fire key and the menus' choice: a held fire must never choose.
        keys.giveBack();
        if (scene == Scene::menu) leftForMenu_ = true;
        inPlay_ = false;
        return;
    }
    if (!inPlay_) {
        // Back from the main menu: a new game forgets the last one, "Return to game" goes on.
        if (leftForMenu_ && game.frontEnd.menuResult == 0) {
            for (auto& pilot : pilots_) {
                if (pilot) pilot->forget();
            }
        }
        leftForMenu_ = false;
        inPlay_ = true;
    }
    for (int p = 0; p < 2; ++p) {
        if (pilots_[p]) hold(keys, p, pilots_[p]->decide(perceive(game, p, pilots_[p]->wantsLevel())));
    }
}

}  // namespace rvx::bot
