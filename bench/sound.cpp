// The mixer's CPU for one second of sound: 44,100 frames mixed in blocks of 512, as the audio
// device asks for them, with the game's thread's calls between the blocks where a 70 Hz frame
// falls. The busy second: both rotors flying at speeds that change every frame, each player's
// shot every frame, a hit every seventh frame, a scrape and a score now and then; its sounds are
// long enough that all 16 voices stay busy and the oldest gives way every frame. Beside it the
// same with the rotors alone, and the idle mixer (nothing playing), its fixed cost. Each is given
// as a share of one core: the CPU time of one second of sound, in percent.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "sound/mixer.h"
#include "support/figures.h"

namespace rvx::sound {
namespace {

constexpr int Block = 512;
constexpr double FrameHz = 70.086;

// A noisy burst under a decaying envelope, like a game's short sound; the mixer's cost does not
// depend on what the samples hold, only on how long they are.
Sample burst(double seconds, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-20000, 20000);
    Sample sample;
    const int n = static_cast<int>(seconds * SampleRate);
    for (int i = 0; i < n; ++i) {
        const double envelope = std::sin(std::numbers::pi * i / n);
        sample.frames.push_back(static_cast<std::int16_t>(noise(random) * envelope));
    }
    return sample;
}

Sample rotorLoop() {
    Sample loop;
    for (int i = 0; i < 2100; ++i) {
        loop.frames.push_back(static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * 21 * i / 2100)));
    }
    return loop;
}

void loadSounds(Mixer& mixer) {
    const double seconds[EventCount] = {0.25, 0.4, 0.8, 0.3, 0.6, 0.5, 0.7, 0.5, 0.08, 0.2, 0.4};
    for (int e = 0; e < EventCount; ++e) mixer.setSound(static_cast<Event>(e), burst(seconds[e], 17u + static_cast<unsigned>(e)));
    mixer.setRotor(rotorLoop());
}

enum class Load { idle, rotors, busy };

// What the game's thread does in frame `frame`.
void gameFrame(Mixer& mixer, Load load, long frame) {
    if (load == Load::idle) return;
    const double t = static_cast<double>(frame) / FrameHz;
    mixer.setRotor(1, 0.5 + 0.5 * std::sin(t * 1.3));
    mixer.setRotor(2, 0.5 + 0.5 * std::cos(t * 0.7));
    if (load == Load::rotors) return;
    mixer.play({Event::shot, 1});
    mixer.play({Event::shot, 2});
    if (frame % 7 == 0) mixer.play({Event::hit, 1 + static_cast<int>(frame / 7 % 2)});
    if (frame % 20 == 0) mixer.play({Event::scrape, 1 + static_cast<int>(frame / 20 % 2)});
    if (frame % 70 == 35) mixer.play({Event::score, 1});
}

void mixSeconds(benchmark::State& state, Load load) {
    Mixer mixer;
    loadSounds(mixer);
    std::vector<std::int16_t> out(2 * Block);
    long frame = 0;  // the game's frames so far, each at frame / FrameHz
    long mixed = 0;  // output frames so far
    for (auto _ : state) {
        for (int done = 0; done < Mixer::OutputRate; done += Block) {
            while (static_cast<double>(frame) / FrameHz <= static_cast<double>(mixed) / Mixer::OutputRate) {
                gameFrame(mixer, load, frame++);
            }
            const int frames = std::min(Block, Mixer::OutputRate - done);
            mixer.mix(out.data(), frames);
            mixed += frames;
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
    // An iteration is one second of sound, so its CPU time in percent of that second.
    state.counters["cpu_percent"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 100, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MixASecondBusy(benchmark::State& state) { mixSeconds(state, Load::busy); }
BENCHMARK(BM_MixASecondBusy)->Unit(benchmark::kMillisecond);

void BM_MixASecondOfRotors(benchmark::State& state) { mixSeconds(state, Load::rotors); }
BENCHMARK(BM_MixASecondOfRotors)->Unit(benchmark::kMillisecond);

void BM_MixASecondIdle(benchmark::State& state) { mixSeconds(state, Load::idle); }
BENCHMARK(BM_MixASecondIdle)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rvx::sound

int main(int argc, char** argv) {
    const std::string idle = "the idle mixer, nothing playing";
    return rvx::bench::runWithFigures(
        argc, argv,
        {
            {"mixer CPU, busy second (both rotors, 16 voices, shots every frame)", {"BM_MixASecondBusy", "cpu_percent"},
             idle, {"BM_MixASecondIdle", "cpu_percent"}, 0, 1.0, "% of a core"},
            {"mixer CPU, both rotors alone", {"BM_MixASecondOfRotors", "cpu_percent"}, idle,
             {"BM_MixASecondIdle", "cpu_percent"}, 0, 1.0, "% of a core"},
        });
}
