/*
 * Names events for the log and the data set from one table, indexed by the enum's value.
 */
#include "sound/sound_event.h"

namespace rvx::sound {

std::string_view nameOf(Event event) {
    // Kept in the enum's order: menuMove is 8, giving "menu-move".
    constexpr std::array<std::string_view, EventCount> names = {
        "shot", "hit", "down", "scrape", "score", "flag", "goal", "tag", "menu-move", "menu-choose", "saved"};
    return names[static_cast<std::size_t>(event)];
}

std::string fileOf(Event event) { return std::string(nameOf(event)) + ".wav"; }

}  // namespace rvx::sound
