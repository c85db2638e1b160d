// The game's sound mixed for the audio device: the events started on the game's thread as voices,
// each player's rotor looping at a pitch and level that follow its speed, all mixed in float into
// interleaved stereo 16-bit frames at OutputRate, through a soft limiter so that no number of
// sounds at once clips. No SDL here: the window's audio callback calls mix().
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "sound/sample.h"
#include "sound/sound_event.h"

namespace rvx::sound {

class Mixer {
public:
    static constexpr int OutputRate = 44100;  // stereo int16 out
    // Voices at once; when all are busy, the oldest gives way to a new one, faded out over
    // FadeFrames so that it does not click.
    static constexpr int MaxVoices = 16;
    static constexpr int FadeFrames = 64;
    // A second start of the same event for the same player is dropped while the newest voice of
    // it has played fewer output frames than this: half a game frame (1/140 s). Two starts that
    // close come from one game frame and would only double the level. Starts from successive
    // frames, 1/70 s apart, land at least a mix block apart (or 1/70 s less one block), so a shot
    // fired every frame is heard every frame whatever the device's block size.
    static constexpr int RepeatFrames = OutputRate / 140;
    // Starts waiting for the next mix; past that the oldest waiting start is dropped (only when
    // the device stops asking for sound while the game goes on).
    static constexpr int PendingCapacity = 64;

    // Before the device starts asking for sound (not while mix may run). An empty sample: the
    // event is silent.
    void setSound(Event event, Sample sample);
    void setRotor(Sample loop);

    // From the game's thread, while mix runs on the audio thread; each holds a small lock for a
    // few stores. play starts a voice of the event's sound: player 1 mostly left, 2 mostly right,
    // any other centred.
    void play(Happening happening);
    // The rotor of player 1 or 2: 0 is silent (not flying), else its speed, 0 to 1 (clamped). Its
    // pitch and level follow the speed with a time constant of 40 ms (most of the way in a tenth
    // of a second); it fades in from silence at its pitch, and out at the pitch it had.
    void setRotor(int player, double speed);
    // Muted, mix writes silence (after a fade of FadeFrames); the voices go on and end as if heard.
    void setMuted(bool muted);

    // From the audio thread: frames interleaved L,R at OutputRate. Never allocates.
    void mix(std::int16_t* stereo, int frames);

private:
    static constexpr int ChunkFrames = 256;  // mixed in float at a time

    struct Voice {
        const std::int16_t* frames = nullptr;  // null: the voice is free
        std::uint32_t length = 0;
        std::uint64_t position = 0;  // in the sample's frames, 32.32 fixed point
        float left = 0, right = 0;
        Event event = Event::shot;
        int player = 0;
        int age = 0;              // output frames played, up to RepeatFrames
        std::uint64_t order = 0;  // when it started, to find the oldest
    };
    struct Rotor {
        double position = 0;  // in the loop's frames
        float level = 0, pitch = 1;
        float targetLevel = 0, targetPitch = 1;
    };

    void start(const Happening& happening);
    void mixVoice(Voice& voice, float* into, int frames, bool fading);
    void mixRotor(Rotor& rotor, float left, float right, float* into, int frames);
    void mixChunk(std::int16_t* stereo, int frames);

    // Set before mixing.
    std::array<Sample, EventCount> sounds_;
    Sample rotorLoop_;

    // Shared with the game's thread, under mutex_.
    std::mutex mutex_;
    std::array<Happening, PendingCapacity> pending_{};
    int pendingFirst_ = 0, pendingCount_ = 0;
    std::array<double, 2> rotorSpeed_{};
    bool muted_ = false;

    // The audio thread's own.
    std::array<Voice, MaxVoices> voices_{};
    std::array<Rotor, 2> rotors_{};
    std::uint64_t nextOrder_ = 0;
    float master_ = 1, masterTarget_ = 1;
    bool mixedYet_ = false;  // the first mix starts at its muting, without a fade
    std::array<float, 2 * FadeFrames> tail_{};  // voices that gave way, fading out from now on
    std::array<float, 2 * ChunkFrames> sum_{};
};

}  // namespace rvx::sound
