// Tones, noise, the one-pole filter, envelopes and the last step to 16 bits.
#include "sounds/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace rvx::sounds {

namespace {

// Builds sounds as float signals and turns them into 16-bit samples. Tones and noise start a
// signal, filters and gains change it in place, and mixing layers one signal over another, so the
// order of calls is the order of processing. Finishing comes last: it works on its own copy, takes
// out the average and scales to the wanted peak, so earlier levels matter only relative to each
// other. No state is kept between calls.
constexpr double Rate = sound::SampleRate;

double timeOf(std::size_t frame) { return static_cast<double>(frame) / Rate; }

// Equal ratios from `from` to `to` as `share` goes from 0 to 1.
double glide(double from, double to, double share) { return from * std::pow(to / from, share); }

// Dividing by frames - 1 makes the last frame exactly 1: five frames give 0, 0.25, 0.5, 0.75, 1. A
// single frame gets 0 instead of a division by zero.
double shareOf(std::size_t frame, std::size_t frames) {
    return frames > 1 ? static_cast<double>(frame) / static_cast<double>(frames - 1) : 0.0;
}

void takeAverageOut(Signal& signal) {
    if (signal.empty()) return;
    const double average = std::accumulate(signal.begin(), signal.end(), 0.0) / static_cast<double>(signal.size());
    for (float& value : signal) value = static_cast<float>(value - average);
}

sound::Sample scaled(const Signal& signal, double peakDbfs) {
    float peak = 0;
    for (const float value : signal) peak = std::max(peak, std::abs(value));
    // At -6 the factor is 10^-0.3, about 0.501, so the loudest frame lands near 16422. Silence
    // keeps scale 0 and stays silent. A peakDbfs above 0 would not fit 16 bits.
    const double scale = peak > 0 ? 32767.0 * std::pow(10.0, peakDbfs / 20.0) / peak : 0.0;
    sound::Sample sample;
    sample.frames.reserve(signal.size());
    for (const float value : signal) {
        sample.frames.push_back(static_cast<std::int16_t>(std::lround(value * scale)));
    }
    return sample;
}

}  // namespace

std::size_t framesOf(double seconds) { return static_cast<std::size_t>(std::lround(std::max(0.0, seconds) * Rate)); }

Signal tone(double seconds, double fromHz, double toHz, std::initializer_list<float> partials) {
    Signal signal(framesOf(seconds));
    double phase = 0;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const double hz = glide(fromHz, toHz, shareOf(i, signal.size()));
        double value = 0;
        double harmonic = 1;
        for (const float strength : partials) {
            // Full strength up to 40% of the rate, none from 45% on.
            const double room = std::clamp((0.45 * Rate - harmonic * hz) / (0.05 * Rate), 0.0, 1.0);
            value += strength * room * std::sin(harmonic * phase);
            // Counts up for zero strengths too, so {1, 0, 0.33f} sounds harmonics 1 and 3.
            harmonic += 1;
        }
        signal[i] = static_cast<float>(value);
        // Summing the phase step by step keeps the wave unbroken while the pitch glides. Wrapping
        // at a full turn is inaudible because harmonics are whole multiples.
        phase = std::fmod(phase + 2 * std::numbers::pi * hz / Rate, 2 * std::numbers::pi);
    }
    return signal;
}

Signal noise(double seconds, std::uint32_t seed) {
    Signal signal(framesOf(seconds));
    // xorshift32, never started at zero.
    std::uint32_t state = seed * 0x9E3779B1u + 0x6A09E667u;
    if (state == 0) state = 1;
    for (float& value : signal) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The top 24 bits fit a float exactly, giving -1 up to just below 1.
        value = static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }
    return signal;
}

void OnePole::setCutoff(double hz) {
    // The share lies between 0 and 1 for a positive cutoff: a tenth of the rate gives 1 -
    // e^-0.628, about 0.47.
    coefficient_ = static_cast<float>(1.0 - std::exp(-2 * std::numbers::pi * hz / Rate));
}

void filter(Signal& signal, Pass pass, double fromHz, double toHz) {
    OnePole pole;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        // Both cutoffs must be above zero, as the glide works by their ratio.
        pole.setCutoff(glide(fromHz, toHz, shareOf(i, signal.size())));
        signal[i] = pass == Pass::low ? pole.lowPass(signal[i]) : pole.highPass(signal[i]);
    }
}

void filterLoop(Signal& signal, Pass pass, double hz) {
    OnePole pole;
    pole.setCutoff(hz);
    // Low-pass serves both kinds here, since highPass moves the same state; the output is dropped.
    for (const float value : signal) pole.lowPass(value);
    for (float& value : signal) value = pass == Pass::low ? pole.lowPass(value) : pole.highPass(value);
}

void shape(Signal& signal, const std::function<double(double seconds)>& gain) {
    for (std::size_t i = 0; i < signal.size(); ++i) signal[i] = static_cast<float>(signal[i] * gain(timeOf(i)));
}

void strike(Signal& signal, double attack, double halfLife) {
    // With attack 0.002 and halfLife 0.018 the gain is 1 at 0.002 s, 0.5 at 0.020 s and 0.25 at
    // 0.038 s. A zero attack starts at full strength without dividing by it.
    shape(signal, [=](double t) { return t < attack ? t / attack : std::exp2(-(t - attack) / halfLife); });
}

void mixInto(Signal& into, const Signal& sound, double atSeconds, float gain) {
    const std::size_t start = framesOf(atSeconds);
    // Grows only when needed, so an empty signal can be the target: 0.11 s mixed in at 0.09 s
    // makes 0.1 s into 0.2 s.
    if (into.size() < start + sound.size()) into.resize(start + sound.size(), 0.0f);
    for (std::size_t i = 0; i < sound.size(); ++i) into[start + i] += gain * sound[i];
}

sound::Sample finish(Signal signal, double peakDbfs, double fadeIn, double fadeOut) {
    // Comes before the fades, as subtracting afterwards would lift the ends off zero.
    takeAverageOut(signal);
    const std::size_t frames = signal.size();
    const std::size_t in = std::min(framesOf(fadeIn), frames);
    const std::size_t out = std::min(framesOf(fadeOut), frames);
    // Zero at the first and the last frame, full strength fadeIn and fadeOut seconds from them.
    const auto raisedCosine = [](std::size_t step, std::size_t steps) {
        return 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(step) / static_cast<double>(steps));
    };
    // A fade of no frames skips its loop, so raisedCosine never divides by zero. Where fades
    // overlap in a short sound, both gains apply.
    for (std::size_t i = 0; i < in; ++i) signal[i] = static_cast<float>(signal[i] * raisedCosine(i, in));
    for (std::size_t i = 0; i < out; ++i) {
        signal[frames - 1 - i] = static_cast<float>(signal[frames - 1 - i] * raisedCosine(i, out));
    }
    // Scaling follows the fades because they can lower the peak.
    return scaled(signal, peakDbfs);
}

sound::Sample finishLoop(Signal signal, double peakDbfs) {
    takeAverageOut(signal);
    // Where a frame and the one before it (round the loop) are both nearest zero.
    std::size_t quietest = 0;
    float least = 1e30f;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const float before = signal[i == 0 ? signal.size() - 1 : i - 1];
        const float loudness = std::abs(before) + std::abs(signal[i]);
        // A tie keeps the earliest frame.
        if (loudness < least) {
            least = loudness;
            quietest = i;
        }
    }
    // Turning keeps every neighbouring pair, so the old seam becomes an ordinary step inside the
    // loop.
    std::rotate(signal.begin(), signal.begin() + static_cast<std::ptrdiff_t>(quietest), signal.end());
    return scaled(signal, peakDbfs);
}

}  // namespace rvx::sounds
