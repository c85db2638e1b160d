// Writing the sounds made in tools/sounds as WAV files.
#include "make_data/sound_set.h"

#include <stdexcept>
#include <string>

#include "sound/sound_event.h"
#include "sound/wav_file.h"
#include "sounds/game_sounds.h"

namespace rvx {

namespace {

// Makes the rotor loop, then one sound for each event number below EventCount, and writes each one
// before making the next. The first failed write throws and ends the run, leaving the files
// already written in place.
void writeSound(const std::filesystem::path& path, const sound::Sample& sample) {
    std::string error;
    if (!sound::writeWav(path, sample, error)) {
        throw std::runtime_error(path.string() + ": " + error);
    }
}

}  // namespace

void writeSoundSet(const std::filesystem::path& outDir) {
    writeSound(outDir / sound::RotorFile, sounds::makeRotorLoop());
    for (int n = 0; n < sound::EventCount; ++n) {
        // Needs events numbered from 0 without gaps.
        const auto event = static_cast<sound::Event>(n);
        writeSound(outDir / sound::fileOf(event), sounds::makeEventSound(event));
    }
}

}  // namespace rvx
