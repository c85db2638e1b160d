// Whether the player wants sound: a small file of our own beside the game's settings, so that
// the game's own settings file keeps its format.
#pragma once

#include <filesystem>

namespace rvx::sound {

constexpr const char* SoundSettingsFile = "rvxsound.ini";

// On unless the file says "sound off"; a missing or unreadable file is the default, on.
bool readSoundOn(const std::filesystem::path& path);
// False when the file cannot be written.
bool writeSoundOn(const std::filesystem::path& path, bool on);

}  // namespace rvx::sound
