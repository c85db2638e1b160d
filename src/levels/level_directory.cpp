#include "levels/level_directory.h"

#include "kit/file_bytes.h"
#include "kit/text_file.h"
#include "levels/level_contents.h"
#include "platform/errors.h"

namespace rvx {
namespace {

// Far beyond any level file (a name, a grid and an end take 4,100 bytes or so): a directory
// that names some huge file reads only this much of it.
constexpr std::size_t MaxLevelFileBytes = std::size_t{64} << 20;

// A level file that cannot be opened reads as an empty file, and so does anything that is not a
// plain file: a folder, a device, a pipe.
std::vector<std::uint8_t> readLevelFile(const std::string& fileName) {
    return readFileBytes(fileName, MaxLevelFileBytes).value_or(std::vector<std::uint8_t>{});
}

}  // namespace

void readLevelDirectory(Game& game) {
    auto file = TextItemReader::open(LevelDirectoryFileName);
    if (!file) throw FatalError{"File not found", LevelDirectoryFileName};
    if (file->readText() != "ZarvoLevels") {
        game.kit.printText(0, "Warning:Level file is not correct", 0, 0, 12);
    }
    int lastLevel = file->readNumber();
    // There would be no level to build, and every index would be out of range.
    if (lastLevel < 0) throw FatalError{"No level listed", LevelDirectoryFileName};
    LevelState& levels = game.levels;
    levels.lastLevel = lastLevel;
    levels.directory.assign(static_cast<std::size_t>(lastLevel) + 1, LevelEntry{});
    for (LevelEntry& entry : levels.directory) entry.fileName = file->readText();
    for (LevelEntry& entry : levels.directory) entry.name = readLevelContents(readLevelFile(entry.fileName)).name;
}

bool readLevelGrid(const std::string& fileName, TileMap& grid) {
    LevelContents contents = readLevelContents(readLevelFile(fileName));
    bool hasGrid = false;
    for (const LevelChunk& chunk : contents.chunks) hasGrid = hasGrid || chunkTagIs(chunk, "BLOX");
    if (!hasGrid) return false;
    for (int x = 0; x < WorldColumns; ++x) {
        for (int y = 0; y < WorldRows; ++y) grid[x][y] = contents.grid[bloxIndex(x, y)];
    }
    return true;
}

void loadLevelTiles(Game& game, int entry) {
    const std::vector<LevelEntry>& directory = game.levels.directory;
    if (entry < 0 || entry >= static_cast<int>(directory.size())) return;
    readLevelGrid(directory[entry].fileName, game.levels.tileMap);
}

}  // namespace rvx
