// The pair of files an F12 screenshot writes: the screen as the game drew it, and the 4:3 picture
// the window showed, named by the local date and time so that no shot replaces another.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rvx {

struct RgbShot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // three bytes a pixel, top row first
};

struct ScreenshotPaths {
    std::filesystem::path screen;  // rotorvex-YYYYMMDD-HHMMSS.png
    std::filesystem::path scaled;  // rotorvex-YYYYMMDD-HHMMSS-4x3.png
};

// Creates the folder when needed; a name already taken gets -2, -3, ... Nothing when a file
// cannot be written (the reason is in error).
std::optional<ScreenshotPaths> writeScreenshots(const std::filesystem::path& folder, const std::tm& localTime,
                                                const RgbShot& screen, const RgbShot& scaled,
                                                std::string& error);

}  // namespace rvx
