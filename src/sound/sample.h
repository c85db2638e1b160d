// A sound as the mixer plays it: mono 16-bit samples at the mixer's rate.
#pragma once

#include <cstdint>
#include <vector>

namespace rvx::sound {

constexpr int SampleRate = 22050;

struct Sample {
    std::vector<std::int16_t> frames;  // mono, SampleRate a second
};

}  // namespace rvx::sound
