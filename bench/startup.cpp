// Start-up on the bundled data up to the first check of the title screen, headless (waits are free).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "game/game.h"
#include "platform/errors.h"
#include "platform/headless/headless_platform.h"
#include "shell/startup.h"

namespace rvx {
namespace {

void BM_StartUpToTitle(benchmark::State& state) {
    if (!std::filesystem::exists(std::filesystem::path(RVX_BENCH_DATA_DIR) / "zarvo.ini") ||
        ::chdir(RVX_BENCH_DATA_DIR) != 0) {
        state.SkipWithError("the bundled data set is not built");
        return;
    }
    ScriptParse parse = parseScript("until title\nend\n");
    for (auto _ : state) {
        HeadlessOptions options;
        options.script = parse.commands;
        HeadlessPlatform platform(options);
        auto game = std::make_unique<Game>(platform);
        try {
            startUp(*game);
        } catch (const ProgramEnd&) {
            // the script's end at the title's first pass
        }
        benchmark::DoNotOptimize(game->resources.tileSprites[1].data());
    }
}
BENCHMARK(BM_StartUpToTitle)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rvx

BENCHMARK_MAIN();
