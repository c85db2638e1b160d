// The settings file, the level directory and the levels of the bundled data set, read back
// through the game's own readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <vector>

#include "data/data_files.h"
#include "frontend/settings_file.h"
#include "game/game.h"
#include "support/null_platform.h"
#include "levels/level_contents.h"
#include "levels/level_directory.h"
#include "levels/level_text.h"
#include "support/program.h"

namespace rvx {
namespace {

using test::DataDir;

// The game opens its files in the working directory.
class InDataDir : public testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(DataDir);
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    NullPlatform platform_;

private:
    std::filesystem::path previous_;
};

// The sources in the order the level selection lists them.
std::vector<std::string> levelSources() {
    std::vector<std::string> sources;
    std::istringstream list(test::fileText(test::LevelSourceDir / "directory.list"));
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line[0] != '#') {
            sources.push_back(line);
        }
    }
    return sources;
}

LevelText levelSource(const std::string& source) {
    LevelTextError error;
    const auto level = parseLevelText(test::fileText(test::LevelSourceDir / source), error);
    EXPECT_TRUE(level) << describeLevelTextError(source, error);
    return level.value_or(LevelText{});
}

// Every empty cell reachable from every other, moving across and up and down: a helicopter
// started anywhere can reach every part of the level.
bool emptyCellsConnected(const TileMap& map) {
    std::vector<std::pair<int, int>> stack;
    std::set<std::pair<int, int>> seen;
    int empty = 0;
    for (int x = 0; x < WorldColumns; ++x) {
        for (int y = 0; y < WorldRows; ++y) {
            if (map[x][y] == 0) {
                ++empty;
                if (stack.empty()) stack.push_back({x, y});
            }
        }
    }
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        if (x < 0 || y < 0 || x >= WorldColumns || y >= WorldRows || map[x][y] != 0 || !seen.insert({x, y}).second) {
            continue;
        }
        stack.insert(stack.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
    return static_cast<int>(seen.size()) == empty;
}

// The game writes its settings file when the players save on the options screen, so the one in
// the build's data set may hold their choices: the generator writes a fresh one to check.
TEST(BundledSettings, HoldThePlayersDefaultsByteForByte) {
    const auto dir = test::scratchDir("fresh-data-set");
    const std::string command = test::quote(RVX_MAKE_DATA) + " --levels " + test::quote(test::LevelSourceDir.string()) +
                                " --out " + test::quote(dir.string());
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(test::fileText(dir / "zarvo.ini"), "ZarvoSettings\r\n 1\r\n 0\r\n 1\r\n 1\r\n 15\r\n");

    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    Settings settings;
    readSettings(settings);
    std::filesystem::current_path(previous);
    EXPECT_EQ(settings.collisionDamage, 1);
    EXPECT_EQ(settings.noiseEffect, 0);
    EXPECT_EQ(settings.waitVBlank, 1);
    EXPECT_EQ(settings.vblankCount, 1);
    EXPECT_EQ(settings.maxAmmo, 15);
}

TEST_F(InDataDir, LevelDirectoryListsEveryBundledLevelWithItsName) {
    const std::string text = test::fileText("zarlevel.dat");
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(0, 13), "ZarvoLevels\r\n");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        EXPECT_EQ(text[at - 1], '\r') << "a line end without CR at byte " << at;
    }

    Game game(platform_);
    readLevelDirectory(game);
    const std::vector<std::string> sources = levelSources();
    ASSERT_GE(sources.size(), 8u);
    EXPECT_EQ(game.levels.lastLevel, static_cast<int>(sources.size()) - 1);
    ASSERT_EQ(game.levels.directory.size(), sources.size());
    // The marker matched: no warning on the screen.
    for (const std::uint8_t pixel : game.kit.layer(0)) {
        ASSERT_EQ(pixel, 0);
    }
    std::set<std::string> names;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const LevelEntry& entry = game.levels.directory[i];
        EXPECT_EQ(entry.fileName, std::filesystem::path(sources[i]).stem().string() + ".lvl");
        EXPECT_EQ(entry.name, levelSource(sources[i]).name);
        EXPECT_FALSE(entry.name.empty());
        EXPECT_LE(entry.name.size(), 40u) << entry.name << ": the level selection could not show it";
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name << " twice";
    }
}

TEST_F(InDataDir, EveryLevelFileIsNameGridAndEnd) {
    for (const std::string& source : levelSources()) {
        const std::string fileName = std::filesystem::path(source).stem().string() + ".lvl";
        const std::vector<std::uint8_t> bytes = test::fileBytes(fileName);
        const LevelContents contents = readLevelContents(bytes);
        ASSERT_EQ(contents.chunks.size(), 3u) << fileName;
        EXPECT_TRUE(chunkTagIs(contents.chunks[0], "NAME")) << fileName;
        EXPECT_TRUE(chunkTagIs(contents.chunks[1], "BLOX")) << fileName;
        EXPECT_EQ(contents.chunks[1].length, 4000) << fileName;
        EXPECT_TRUE(chunkTagIs(contents.chunks[2], "FEND")) << fileName;
        EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), contents.chunks[2].dataOffset) << fileName;
    }
}

TEST_F(InDataDir, EveryLevelIsItsSourceAndRoomyAndConnected) {
    Game game(platform_);
    readLevelDirectory(game);
    const std::vector<std::string> sources = levelSources();
    for (int entry = 0; entry <= game.levels.lastLevel; ++entry) {
        const std::string& source = sources[static_cast<std::size_t>(entry)];
        // A value no level holds, so a cell the grid left unwritten would show.
        for (auto& column : game.levels.tileMap) column.fill(99);
        loadLevelTiles(game, entry);
        const LevelText text = levelSource(source);
        int empty = 0;
        for (int x = 0; x < WorldColumns; ++x) {
            for (int y = 0; y < WorldRows; ++y) {
                const int tile = game.levels.tileMap[x][y];
                ASSERT_EQ(tile, text.grid[bloxIndex(x, y)]) << source << " at " << x << "," << y;
                ASSERT_LE(tile, 19) << source << ": every solid tile has a picture";
                empty += tile == 0 ? 1 : 0;
            }
        }
        // Start places are random empty cells: there must be many, and all of one piece.
        EXPECT_GE(empty, 4000 * 35 / 100) << source;
        EXPECT_TRUE(emptyCellsConnected(game.levels.tileMap)) << source << " has a closed-off pocket";
    }
}

TEST_F(InDataDir, OneLevelSpansTheWholeWorldWithAllNineteenTiles) {
    Game game(platform_);
    readLevelDirectory(game);
    bool found = false;
    for (int entry = 0; entry <= game.levels.lastLevel && !found; ++entry) {
        loadLevelTiles(game, entry);
        std::set<int> tiles;
        // Solid and empty cells in each quarter, away from the outer wall.
        std::array<int, 4> solid{}, open{};
        for (int x = 0; x < WorldColumns; ++x) {
            for (int y = 0; y < WorldRows; ++y) {
                const int tile = game.levels.tileMap[x][y];
                tiles.insert(tile);
                if (x > 1 && y > 1 && x < 78 && y < 48) {
                    (tile != 0 ? solid : open)[static_cast<std::size_t>((x / 40) + 2 * (y / 25))]++;
                }
            }
        }
        const bool everyQuarterUsed = std::all_of(solid.begin(), solid.end(), [](int n) { return n >= 40; }) &&
                                      std::all_of(open.begin(), open.end(), [](int n) { return n >= 200; });
        found = tiles.size() == 20 && everyQuarterUsed;
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace rvx
