// Start-up on the bundled data up to the first check of the title screen, headless (the waits of
// the fades cost nothing there), beside reading every file of the data set into memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <memory>

#include "game/game.h"
#include "platform/errors.h"
#include "platform/headless/headless_platform.h"
#include "shell/startup.h"
#include "support/figures.h"
#include "support/scene_passes.h"

namespace rvx {
namespace {

bool enterDataDir(benchmark::State& state) {
    const std::string dir = bench::bundledDataDir();
    if (dir.empty() || ::chdir(dir.c_str()) != 0) {
        state.SkipWithError("the bundled data set is not built");
        return false;
    }
    return true;
}

void BM_StartUpToTitle(benchmark::State& state) {
    if (!enterDataDir(state)) return;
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

// The files the start-up reads, and a few more: all of the data set, each read whole.
void BM_ReadEveryDataFile(benchmark::State& state) {
    if (!enterDataDir(state)) return;
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            std::string content(static_cast<std::size_t>(entry.file_size()), '\0');
            std::ifstream(entry.path(), std::ios::binary).read(content.data(), static_cast<std::streamsize>(content.size()));
            bytes += content.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadEveryDataFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rvx

int main(int argc, char** argv) {
    return rvx::bench::runWithFigures(argc, argv,
                                      {
                                          {"start-up to the title", {"BM_StartUpToTitle"}, "reading every data file",
                                           {"BM_ReadEveryDataFile"}, 0, 0.020},
                                      });
}
