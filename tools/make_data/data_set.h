// The bundled data set: every file the game reads, written into one folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rvx {

// The list of level sources in directory order, one file name a line, in the levels folder.
constexpr const char* LevelOrderFile = "directory.list";

// Compiles the level sources of levelsDir and writes them, the level directory, the settings
// file, the pictures, the sprite sheets and the sounds into outDir. Throws std::runtime_error
// naming the file and what is wrong with it.
void writeDataSet(const std::filesystem::path& levelsDir, const std::filesystem::path& outDir);

// PNG pictures of the title, menu, backdrop, tiles and sprites, as the game shows them.
void writeArtPreviews(const std::filesystem::path& dir);

// Helpers shared by the parts of the generator.
void writeFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::string readTextFile(const std::filesystem::path& path);

}  // namespace rvx
