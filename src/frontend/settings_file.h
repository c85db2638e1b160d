// The settings file "zarvo.ini": a marker line and the five settings, one number a line.
#pragma once

#include "game/game.h"

namespace rvx {

constexpr const char* SettingsFileName = "zarvo.ini";

// A missing file or one that ends before the five values stops the program (FatalError); a
// marker that differs leaves the settings as they are.
void readSettings(Settings& settings);

// Writes the marker and the five values, CR LF after each line. The text goes to "zarvo.ini.new"
// beside the old file first and is then renamed over it, so an interrupted save never leaves a
// broken file. False when the file could not be written (a write-protected file or folder, a
// full disk, anything but a file by that name); the old file is then as it was.
bool writeSettings(const Settings& settings);

}  // namespace rvx
