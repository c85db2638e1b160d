// The WAV reader, which reads the sounds a player may put in place of the bundled ones.
#include <optional>

#include "reader_checks.h"
#include "sound/wav_file.h"

namespace rvx::fuzz {

std::string checkWav(Input input) {
    std::string error;
    const std::optional<sound::Sample> sample = sound::readWavBytes(input, error);
    if (!sample) {
        if (error.empty()) return "a refusal that gives no reason";
        return error.find('\n') == std::string::npos ? "" : "a reason of more than one line: " + error;
    }
    if (sample->frames.empty()) return "a sound of no frames";
    // However slow the file's rate, the sound is at most this long once resampled.
    if (sample->frames.size() > static_cast<std::size_t>(sound::LongestWavSeconds) * sound::SampleRate) {
        return "a sound longer than the reader takes";
    }
    // What was read, written as the data set's files are, reads back frame for frame.
    const std::optional<sound::Sample> again = sound::readWavBytes(sound::encodeWav(*sample), error);
    if (!again || again->frames != sample->frames) return "a sound that does not read back as written";
    return "";
}

}  // namespace rvx::fuzz
