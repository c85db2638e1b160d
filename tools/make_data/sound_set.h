// The sounds of the data set: the rotor's loop and one file an event.
#pragma once

#include <filesystem>

namespace rvx {

// Writes rotor.wav and every event's sound file into outDir. Throws std::runtime_error naming
// the file that could not be written.
void writeSoundSet(const std::filesystem::path& outDir);

}  // namespace rvx
