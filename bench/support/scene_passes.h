// Timing the passes of one screen: the whole game runs headless on the bundled data, a script
// brings it to the screen, and from there on every pass is one benchmark iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "platform/headless/headless_platform.h"

namespace rvx::bench {

// The bundled data set of this build, or empty when it has not been written.
std::string bundledDataDir();

// A headless platform whose script leads to the screen; once `settle` passes of `scene` have gone
// by, it stops taking the script's keys and each pass begins a benchmark iteration, until the
// benchmark has had enough and the run is cut off.
class ScenePasses : public Platform {
public:
    ScenePasses(benchmark::State& state, const std::string& script, Scene scene, int settle);

    void present(const std::uint8_t* layer0, const Palette& palette) override { headless_.present(layer0, palette); }
    void presentText(const TextScreen& screen) override { headless_.presentText(screen); }
    void pumpEvents() override {}
    double now() override { return headless_.now(); }
    void sleepUntil(double t) override { headless_.sleepUntil(t); }
    double timeOfDay() override { return headless_.timeOfDay(); }
    void pass(Scene scene, KeyTable& keys) override;

    // Runs the game from its start-up (in the bundled data folder) until the benchmark has timed
    // its passes; reports an error to the benchmark when the screen was never reached.
    void runGame();

private:
    benchmark::State& state_;
    HeadlessPlatform headless_;
    Scene scene_;
    int settle_;
    int seen_ = 0;
    bool timing_ = false;
};

}  // namespace rvx::bench
