// The level tool's three commands; each returns the program's exit code.
#pragma once

#include <string>

namespace rvx {

// 0 on success; 1 with the file, line and column of the first error on stderr.
int buildLevel(const std::string& textPath, const std::string& outPath);
// The text form on stdout; anything unusual about the file (unknown chunks, several names or
// grids, a missing end chunk, tiles without a picture) as notes on stderr.
int showLevel(const std::string& levelPath);
// A 640x400 PNG of the world, drawn with tpic.pcx and sandback.bmp from dataDir.
int previewLevel(const std::string& levelPath, const std::string& pngPath, const std::string& dataDir);

}  // namespace rvx
