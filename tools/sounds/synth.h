// The building blocks of the game's sounds: signals in floating point at the mixer's rate, tones,
// noise, envelopes and a one-pole filter, and the last step to a 16-bit sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "sound/sample.h"

namespace rvx::sounds {

// SampleRate values a second, about -1..1 while a sound is made.
using Signal = std::vector<float>;

std::size_t framesOf(double seconds);

// A tone gliding from fromHz to toHz (by equal ratios) made of harmonics: partials[k] is the
// strength of harmonic k + 1. Harmonics near half the rate fade out, so nothing folds back.
Signal tone(double seconds, double fromHz, double toHz, std::initializer_list<float> partials = {1});

// White noise in -1..1; the same seed gives the same noise.
Signal noise(double seconds, std::uint32_t seed);

// The one-pole filter: a low-pass that follows its input by a share of the difference each frame;
// its high-pass keeps what the low-pass leaves out.
class OnePole {
public:
    void setCutoff(double hz);
    float lowPass(float in) {
        state_ += coefficient_ * (in - state_);
        return state_;
    }
    float highPass(float in) { return in - lowPass(in); }

private:
    float coefficient_ = 1;
    float state_ = 0;
};

enum class Pass { low, high };
// The cutoff gliding from fromHz to toHz (by equal ratios) over the signal.
void filter(Signal& signal, Pass pass, double fromHz, double toHz);
// For a loop: the filter runs once around it before it writes, so that the state it starts with
// is the one the loop's end leaves, and the end joins the start.
void filterLoop(Signal& signal, Pass pass, double hz);

// Times a gain that is a function of the time in seconds.
void shape(Signal& signal, const std::function<double(double seconds)>& gain);
// A struck sound: rising straight from zero over attack seconds, then halving every halfLife.
void strike(Signal& signal, double attack, double halfLife);
// Adds sound times gain into `into` from atSeconds on; `into` grows to hold it.
void mixInto(Signal& into, const Signal& sound, double atSeconds, float gain = 1);

// The sample of a sound heard once: its average taken out, raised-cosine fades over the first
// fadeIn and the last fadeOut seconds (so it starts and ends at zero), scaled to peak at peakDbfs.
sound::Sample finish(Signal signal, double peakDbfs, double fadeIn, double fadeOut);
// The sample of a loop: its average taken out, turned round to start where it is nearest silence
// (still the same loop, its end joining its start), scaled to peak at peakDbfs.
sound::Sample finishLoop(Signal signal, double peakDbfs);

}  // namespace rvx::sounds
