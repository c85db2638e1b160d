// Building a level into the world layers: a level with every cell solid but one, the most work.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/game.h"
#include "levels/level_directory.h"
#include "levels/level_file.h"
#include "levels/world_build.h"
#include "platform/headless/headless_platform.h"

namespace rvx {
namespace {

void writeLevel(const std::filesystem::path& dir) {
    BloxGrid grid;
    for (int k = 0; k < BloxBytes; ++k) grid[k] = static_cast<std::uint8_t>(1 + k % 19);
    grid[bloxIndex(40, 25)] = 0;
    std::vector<std::uint8_t> bytes = encodeLevelFile("Solid", grid);
    std::ofstream(dir / "solid.lvl", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                               static_cast<std::streamsize>(bytes.size()));
    std::ofstream(dir / "zarlevel.dat", std::ios::binary) << "ZarvoLevels\r\n 0\r\nsolid.lvl\r\n";
}

void BM_BuildWorldAllSolidButOne(benchmark::State& state) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "rvx-bench-world";
    std::filesystem::create_directories(dir);
    writeLevel(dir);
    if (::chdir(dir.c_str()) != 0) {
        state.SkipWithError("cannot enter the scratch folder");
        return;
    }
    HeadlessPlatform platform{HeadlessOptions{}};
    Game game(platform);
    for (auto& tile : game.resources.tileSprites) {
        tile.assign(68, 9);
        tile[0] = 64;
        tile[1] = 0;
        tile[2] = 8;
        tile[3] = 0;
    }
    readLevelDirectory(game);
    for (auto _ : state) {
        bool built = buildWorld(game);
        benchmark::DoNotOptimize(built);
    }
}
BENCHMARK(BM_BuildWorldAllSolidButOne)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rvx

BENCHMARK_MAIN();
