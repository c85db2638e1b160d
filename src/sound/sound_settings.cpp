#include "sound/sound_settings.h"

#include <fstream>
#include <string>

#include "platform/os.h"

namespace rvx::sound {

bool readSoundOn(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return true;
    // Where the platform does not translate CRLF line ends, the carriage return stays in the line,
    // and "sound off" would then not match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line != "sound off";
}

bool writeSoundOn(const std::filesystem::path& path, bool on) {
    // Whole or not at all: a write cut short leaves the old file.
    std::filesystem::path temporary = path;
    temporary += ".new";
    return os::replaceFile(path, temporary, on ? "sound on\n" : "sound off\n");
}

}  // namespace rvx::sound
