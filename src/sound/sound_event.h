// The things the game's sound tells a player: each a short sound of its own, found from what a
// frame changed.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace rvx::sound {

enum class Event { shot, hit, down, scrape, score, flag, goal, tag, menuMove, menuChoose, saved };
constexpr int EventCount = 11;

// As the sound log writes them: "shot", "hit", "down", ..., "menu-move", "menu-choose", "saved".
std::string_view nameOf(Event event);
// The data set's file of an event's sound: the event's name and ".wav".
std::string fileOf(Event event);
// The rotor's loop, played at a pitch that follows the helicopter's speed.
constexpr std::string_view RotorFile = "rotor.wav";

// An event and whose it is: 1 or 2 for a player (left and right), 0 for the menus (both sides).
struct Happening {
    Event event = Event::shot;
    int player = 0;
    bool operator==(const Happening&) const = default;
};

}  // namespace rvx::sound
