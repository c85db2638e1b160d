// What a window plays: a stereo mix of 16-bit samples at 44,100 Hz, asked for from the audio
// device's own thread. The game's sound implements it; the platform knows nothing of sounds.
#pragma once

#include <cstdint>

namespace rvx {

class AudioSource {
public:
    static constexpr int Rate = 44100;
    virtual ~AudioSource() = default;
    // Fills `frames` frames of interleaved left and right samples; never waits long.
    virtual void mix(std::int16_t* stereo, int frames) = 0;
    virtual void setMuted(bool muted) = 0;
};

}  // namespace rvx
