#include "bot/computer_players.h"

// Placeholder while the pilots are written: the computer presses nothing yet.
namespace rvx::bot {

class Pilot {};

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

ComputerPlayers::ComputerPlayers(const ComputerSetup& setup) : setup_(setup) {}
ComputerPlayers::~ComputerPlayers() = default;

void ComputerPlayers::pass(Scene, const Game&, KeyTable& keys) { keys.giveBack(); }

}  // namespace rvx::bot
