// Level files through the chunk scan and the world build, and the level directory reader.
#include <algorithm>
#include <fstream>

#include "levels/level_contents.h"
#include "levels/level_directory.h"
#include "levels/world_build.h"
#include "platform/errors.h"
#include "quiet_platform.h"
#include "reader_checks.h"

namespace rvx::fuzz {
namespace {

SpriteBuffer tileSprite(int colour) {
    SpriteBuffer sprite(static_cast<std::size_t>(Kit::spriteBytes(0, 0, 7, 7)), static_cast<std::uint8_t>(colour));
    sprite[0] = 64;
    sprite[1] = 0;
    sprite[2] = 8;
    sprite[3] = 0;
    return sprite;
}

// One game for the whole run, with tile pictures to draw; the level files are put in front of it.
Game& gameWithTiles() {
    // Game is given the platform, so the platform is declared first and outlives it. State carries
    // over from one input to the next, which is why each check sets the tile map it compares with.
    static QuietPlatform platform;
    static Game game(platform);
    static bool ready = false;
    if (!ready) {
        for (int t = 0; t < 20; ++t) game.resources.tileSprites[t] = tileSprite(t);
        game.resources.unknownTileSprite = tileSprite(99);
        ready = true;
    }
    return game;
}

TileMap allSolid() {
    TileMap map;
    for (auto& column : map) column.fill(1);
    return map;
}

// Takes pixels of the 640 x 400 world, not cells: 323, 207 is cell 40, 25. The bounds come before
// the index, also because -3 / 8 rounds to 0 and would pass for the first column.
bool cellEmpty(const TileMap& map, int x, int y) {
    return x >= 0 && x < 640 && y >= 0 && y < 400 && map[x / 8][y / 8] == 0;
}

std::string checkScan(Input input, const LevelContents& contents) {
    if (contents.chunks.empty()) return "the scan read no chunk header";
    const auto fileLength = static_cast<std::int64_t>(input.size());
    std::int64_t nameBytes = 0;
    for (std::size_t i = 0; i < contents.chunks.size(); ++i) {
        const LevelChunk& chunk = contents.chunks[i];
        // Each chunk's data starts one chunk header after the end of the data before it; the first
        // follows the file's header and its own.
        const std::int64_t expectedOffset =
            i == 0 ? LevelHeaderBytes + LevelChunkHeaderBytes
                   : contents.chunks[i - 1].dataOffset + contents.chunks[i - 1].length + LevelChunkHeaderBytes;
        if (chunk.dataOffset != expectedOffset) return "a chunk is not where the one before it says";
        const bool last = i + 1 == contents.chunks.size();
        // A chunk ends the scan when at most one byte follows its data: with data at 100 and
        // length 20, a file of 121 bytes ends there and one of 122 goes on. The last chunk must
        // meet one of these conditions and the ones before it none.
        const bool ends = chunk.length < 0 || chunkTagIs(chunk, "FEND") || fileLength <= chunk.dataOffset + chunk.length + 1;
        if (ends != last) return last ? "the scan stopped early" : "the scan went on after its end";
        // The name is joined from all NAME chunks. Each counts by its stated length, held between
        // 0 and the limit, so a negative length adds nothing.
        if (chunkTagIs(chunk, "NAME")) nameBytes += std::clamp<std::int64_t>(chunk.length, 0, MaxLevelNameBytes);
    }
    if (static_cast<std::int64_t>(contents.name.size()) != nameBytes) return "the name is not its chunks' bytes";
    return "";
}

std::string checkBuild(Input input, const LevelContents& contents) {
    Game& game = gameWithTiles();
    const InputFile file(input);
    game.levels.directory.assign(1, LevelEntry{contents.name, file.name()});
    game.levels.lastLevel = 0;
    game.levels.selectedLevel = 0;
    // What was there before: a file without a grid keeps it, and it has no room to start in.
    game.levels.tileMap = allSolid();
    const bool hasGrid = std::any_of(contents.chunks.begin(), contents.chunks.end(),
                                     [](const LevelChunk& c) { return chunkTagIs(c, "BLOX"); });
    TileMap expected = allSolid();
    // With a BLOX chunk the expected map is the file's grid; without one it stays the solid map
    // set above, which has to be refused.
    if (hasGrid) {
        for (int x = 0; x < WorldColumns; ++x) {
            for (int y = 0; y < WorldRows; ++y) expected[x][y] = contents.grid[bloxIndex(x, y)];
        }
    }
    const bool built = buildWorld(game);
    if (built != hasEmptyCell(expected)) return built ? "built a level without an empty cell" : "refused a level with room";
    if (!built) {
        // A refusal must leave the old map whole, even when the file's grid held other solid
        // tiles.
        return game.levels.tileMap == allSolid() ? "" : "a refused level changed the TileMap";
    }
    if (game.levels.tileMap != expected) return "the TileMap is not the file's grid";
    const MatchState& match = game.match;
    for (const Player& p : match.players) {
        // x10 and y10 are tenths of a pixel and must be whole pixels at the start: 3230 is pixel
        // 323, in column 40. The home and goal positions below are in pixels already.
        if (p.x10 % 10 != 0 || p.y10 % 10 != 0 || !cellEmpty(expected, p.x10 / 10, p.y10 / 10)) {
            return "a helicopter starts off an empty cell";
        }
        if (p.energy != 72 || p.homeX * 10 != p.x10 || p.homeY * 10 != p.y10) return "a helicopter starts wrongly";
    }
    if (!cellEmpty(expected, match.goalX, match.goalY)) return "the goal starts off an empty cell";
    return "";
}

}  // namespace

std::string checkLevelFile(Input input) {
    const LevelContents contents = readLevelContents(input);
    // The scan is checked first because checkBuild takes its expected map from the same contents.
    // An empty string means that a check passed.
    if (std::string error = checkScan(input, contents); !error.empty()) return error;
    return checkBuild(input, contents);
}

std::string checkLevelDirectory(Input input) {
    {
        // The inner scope closes the stream, so the bytes are written out before
        // readLevelDirectory opens the file.
        std::ofstream out(LevelDirectoryFileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
        if (!out) return "";  // the disk is full: nothing to learn about the reader
    }
    Game& game = gameWithTiles();
    try {
        readLevelDirectory(game);
    } catch (const FatalError& error) {
        // A malformed listing may end in one of these two errors, provided it names the directory
        // file; a FatalError with another message or file is reported.
        const bool known = error.message == "Input past end of file" || error.message == "No level listed";
        if (!known || error.file != LevelDirectoryFileName) return "unexpected fatal error: " + error.message;
        return "";
    }
    const LevelState& levels = game.levels;
    if (levels.lastLevel < 0 || levels.lastLevel > 32767) return "lastLevel out of range";
    if (levels.directory.size() != static_cast<std::size_t>(levels.lastLevel) + 1) return "directory size is not lastLevel + 1";
    // Entries outside the directory change nothing; the first and last are read from their files.
    game.levels.tileMap = allSolid();
    loadLevelTiles(game, -1);
    loadLevelTiles(game, levels.lastLevel + 1);
    if (game.levels.tileMap != allSolid()) return "an entry outside the directory changed the TileMap";
    // No result is compared here: the files may be absent or hold anything, so this just has to
    // return. With lastLevel 0 the same entry is loaded twice.
    loadLevelTiles(game, 0);
    loadLevelTiles(game, levels.lastLevel);
    return "";
}

}  // namespace rvx::fuzz
