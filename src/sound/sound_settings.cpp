/*
 * Keeps one on/off choice in the first line of a small text file, read leniently and replaced
 * through a temporary file beside it.
 */
#include "sound/sound_settings.h"

#include <fstream>
#include <string>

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
    const std::filesystem::path temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << (on ? "sound on\n" : "sound off\n");
        if (!out.flush()) return false;
    }
    // Whole or not at all: a write cut short leaves the old file.
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (!error) return true;
    std::filesystem::remove(temporary, error);
    return false;
}

}  // namespace rvx::sound
