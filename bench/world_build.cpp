// Building a level into the world layers: a level with every cell solid but one, the most work,
// over the bundled backdrop picture; beside a plain copy of the bytes such a build writes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "game/game.h"
#include "levels/level_directory.h"
#include "levels/level_file.h"
#include "levels/world_build.h"
#include "platform/headless/headless_platform.h"
#include "support/figures.h"
#include "support/scene_passes.h"

namespace rvx {
namespace {

constexpr int TileSize = 8;

void writeLevel(const std::filesystem::path& dir) {
    BloxGrid grid;
    // The values run 1 to 19 and start again, so no cell gets 0, the empty one, until the next
    // line clears a single cell.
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
    const std::string data = bench::bundledDataDir();
    std::error_code error;
    // Overwriting lets a later call reuse the folder an earlier one left behind. With the error
    // code passed in, a failed copy returns false rather than throwing, and the benchmark is
    // skipped.
    if (data.empty() || !std::filesystem::copy_file(std::filesystem::path(data) / "sandback.bmp", dir / "sandback.bmp",
                                                    std::filesystem::copy_options::overwrite_existing, error)) {
        state.SkipWithError("the bundled data set is not built");
        return;
    }
    // The listing names solid.lvl without a folder, so the process moves to where it lies. It
    // stays there after the benchmark ends.
    if (::chdir(dir.c_str()) != 0) {
        state.SkipWithError("cannot enter the scratch folder");
        return;
    }
    HeadlessPlatform platform{HeadlessOptions{}};
    Game game(platform);
    for (auto& tile : game.resources.tileSprites) {
        // The fill has to come first, as the four bytes set below overwrite its start: 64, 0, 8,
        // 0. The rest stays 9.
        tile.assign(static_cast<std::size_t>(Kit::spriteBytes(0, 0, TileSize - 1, TileSize - 1)), 9);
        tile[0] = 8 * TileSize;
        tile[1] = 0;
        tile[2] = TileSize;
        tile[3] = 0;
    }
    // This needs the files written and the folder entered, and it stays outside the loop so that
    // buildWorld alone is timed.
    readLevelDirectory(game);
    for (auto _ : state) {
        bool built = buildWorld(game);
        benchmark::DoNotOptimize(built);
    }
}
BENCHMARK(BM_BuildWorldAllSolidButOne)->Unit(benchmark::kMicrosecond);

// The backdrop into the four quarters, 3,999 tiles of 8 x 8 and their overview dots (a 2 x 2 box
// and a 1 x 2 shadow), each a plain copy or store.
void BM_PlainCopyOfABuildsBytes(benchmark::State& state) {
    std::vector<std::uint8_t> layers(6 * ScreenBytes, 3), tile(TileSize * TileSize, 9);
    auto layer = [&](int n) { return layers.data() + n * ScreenBytes; };
    for (auto _ : state) {
        for (int quarter = 2; quarter <= 5; ++quarter) std::memcpy(layer(quarter), layer(1), ScreenBytes);
        for (int x = 0; x < WorldColumns; ++x) {
            for (int y = 0; y < WorldRows; ++y) {
                if (x == 40 && y == 25) continue;
                const int px = TileSize * x, py = TileSize * y;
                // Layers 2 to 5 are the quarters, left to right and then down. Cell 50, 30 is at
                // pixel 400, 240, so it goes to layer 2 + 1 + 2 = 5, at row 40, column 80. A tile
                // never straddles two quarters, since 320 and 200 are multiples of 8.
                std::uint8_t* to = layer(2 + px / 320 + 2 * (py / 200)) + (py % 200) * ScreenWidth + px % 320;
                for (int row = 0; row < TileSize; ++row) {
                    std::memcpy(to + row * ScreenWidth, tile.data() + row * TileSize, TileSize);
                }
                std::uint8_t* dot = layer(0) + (98 + py / 4) * ScreenWidth + 80 + px / 4;
                // The shadow's 8s go in before the box's 7s, which cover the upper one. The lower
                // one is covered by the next tile down, so it lasts just above the empty cell and
                // under the bottom row.
                dot[ScreenWidth + 1] = dot[2 * ScreenWidth + 1] = 8;
                dot[0] = dot[1] = dot[ScreenWidth] = dot[ScreenWidth + 1] = 7;
            }
        }
        // The buffer is never read back, so these two calls keep the compiler from dropping the
        // stores.
        benchmark::DoNotOptimize(layers.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainCopyOfABuildsBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rvx

// The two benchmarks are paired by name, so renaming one means changing its string here too.
int main(int argc, char** argv) {
    return rvx::bench::runWithFigures(argc, argv,
                                      {
                                          {"buildWorld, all solid but one cell", {"BM_BuildWorldAllSolidButOne"},
                                           "plain copy of a build's bytes", {"BM_PlainCopyOfABuildsBytes"}},
                                      });
}
