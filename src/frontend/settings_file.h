// The settings file "zarvo.ini": a marker line and the five settings, one number a line.
#pragma once

#include "game/game.h"

namespace rvx {

constexpr const char* SettingsFileName = "zarvo.ini";

// A missing file or one that ends before the five values stops the program (FatalError); a
// marker that differs leaves the settings as they are.
void readSettings(Settings& settings);

}  // namespace rvx
