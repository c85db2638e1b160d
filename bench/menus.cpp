// One pass of the main menu and one of the options screen, in the whole game on the bundled data,
// beside a plain copy of the two whole layers every menu pass moves (the picture into layer 1,
// layer 1 onto the screen).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "support/figures.h"
#include "support/scene_passes.h"

namespace rvx {
namespace {

constexpr const char* ToMenu = "until title\npress enter\nuntil menu\n";
// "Options" is two places below "New Game".
constexpr const char* ToOptions =
    "until title\npress enter\nuntil menu\nwait 1\npress down\nwait 2\npress down\nwait 2\npress enter\n"
    "until options\n";

void BM_PlainCopyOfTwoLayers(benchmark::State& state) {
    std::vector<std::uint8_t> layers(3 * ScreenBytes, 1);
    std::uint8_t* screen = layers.data();
    std::uint8_t* compose = screen + ScreenBytes;
    std::uint8_t* picture = compose + ScreenBytes;
    for (auto _ : state) {
        std::memcpy(compose, picture, ScreenBytes);
        benchmark::ClobberMemory();
        std::memcpy(screen, compose, ScreenBytes);
        benchmark::DoNotOptimize(screen);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainCopyOfTwoLayers)->Unit(benchmark::kMicrosecond);

// The menu as it stands after a few passes: the items bobbing, the backdrop helicopters flying.
void BM_MainMenuPass(benchmark::State& state) { bench::ScenePasses(state, ToMenu, Scene::menu, 35).runGame(); }
BENCHMARK(BM_MainMenuPass)->Unit(benchmark::kMicrosecond);

void BM_OptionsPass(benchmark::State& state) {
    bench::ScenePasses(state, ToOptions, Scene::options, 35).runGame();
}
BENCHMARK(BM_OptionsPass)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rvx

int main(int argc, char** argv) {
    const std::string copy = "plain copy of two layers";
    return rvx::bench::runWithFigures(argc, argv,
                                      {
                                          {"main-menu pass", {"BM_MainMenuPass"}, copy, {"BM_PlainCopyOfTwoLayers"}},
                                          {"options pass", {"BM_OptionsPass"}, copy, {"BM_PlainCopyOfTwoLayers"}},
                                      });
}
