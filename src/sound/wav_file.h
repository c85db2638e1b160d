// WAV files: the data set's sounds as the generator writes them, and what a player who replaces
// one may give instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sound/sample.h"

namespace rvx::sound {

// What the reader takes: PCM of 8 bits (unsigned) or 16 bits (signed), mono or stereo, at any
// rate in this range, at most this long, in a file of at most this many bytes.
constexpr int LowestWavRate = 8000;
constexpr int HighestWavRate = 96000;
constexpr int LongestWavSeconds = 10;
constexpr std::size_t LargestWavFile = 8u << 20;

// The sound of a RIFF/WAVE file: stereo averaged to mono, 8 bits widened to 16, any other rate
// resampled linearly to SampleRate; chunks other than "fmt " and "data" are skipped. Anything
// else (another encoding or sample size, more channels, a rate out of range, a file cut short, a
// chunk running past the end, a sound too long or with no frames) gives nothing, and error says
// why in one line that does not name the file.
std::optional<Sample> readWavBytes(std::span<const std::uint8_t> bytes, std::string& error);
std::optional<Sample> readWav(const std::filesystem::path& path, std::string& error);

// A 44-byte RIFF/WAVE header (PCM, 16 bits, mono, SampleRate) and the frames, little-endian.
// Empty if the sample is too long for a RIFF file's 32-bit sizes.
std::vector<std::uint8_t> encodeWav(const Sample& sample);
// False, with error saying why in one line, if the file cannot be written.
bool writeWav(const std::filesystem::path& path, const Sample& sample, std::string& error);

}  // namespace rvx::sound
