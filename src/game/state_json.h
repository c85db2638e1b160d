// The game state as the JSON document that headless scripts capture with "state".
#pragma once

#include <string>

#include "game/game.h"

namespace rvx {

std::string stateJson(const Game& game, const std::string& scene, long pass);

}  // namespace rvx
