// The bundled levels: compiled from their text sources, and the level directory that lists them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace rvx {

// "ZarvoLevels", the last index, then one file name a line, each line ended by CR LF.
std::string levelDirectoryText(const std::vector<std::string>& fileNames);

// Reads the order list of levelsDir, compiles every source it names into NAME.lvl in outDir and
// writes zarlevel.dat. Every .txt source must be listed, so none is forgotten.
void writeLevelSet(const std::filesystem::path& levelsDir, const std::filesystem::path& outDir);

}  // namespace rvx
