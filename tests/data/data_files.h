// Where the bundled data set is, and small helpers to read it back in the data tests.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace rvx::test {

inline const std::filesystem::path DataDir = RVX_DATA_DIR;
inline const std::filesystem::path LevelSourceDir = RVX_LEVEL_SOURCE_DIR;

inline std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string fileText(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = fileBytes(path);
    return {bytes.begin(), bytes.end()};
}

// The 16 text colours in the display's 6-bit terms: what the HUD and the menus draw with.
constexpr std::array<std::array<int, 3>, 16> TextColours{{
    {0, 0, 0}, {0, 0, 42}, {0, 42, 0}, {0, 42, 42}, {42, 0, 0}, {42, 0, 42}, {42, 21, 0}, {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};

inline std::array<int, 3> entryOf(const Palette& palette, int index) {
    const auto at = static_cast<std::size_t>(index) * 3;
    return {palette[at], palette[at + 1], palette[at + 2]};
}

// Brightness on the 0-63 scale.
inline double luminanceOf(const std::array<int, 3>& c) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; }

}  // namespace rvx::test
