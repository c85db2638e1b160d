/*
 * Finds a pair of free names for the two pictures and writes them one after the other. Folder and
 * name checks report through an error code instead of throwing. If the second picture fails, the
 * first stays on disk although nothing is returned.
 */
#include "platform/sdl/screenshot_files.h"

#include <cstdio>

#include "platform/os.h"
#include "platform/png_file.h"

namespace rvx {

std::optional<ScreenshotPaths> writeScreenshots(const std::filesystem::path& folder, const std::tm& localTime,
                                                const RgbShot& screen, const RgbShot& scaled,
                                                std::string& error) {
    namespace fs = std::filesystem;
    std::error_code code;
    fs::create_directories(folder, code);
    if (code) {
        error = "cannot make the folder " + os::textOf(folder) + ": " + code.message();
        return std::nullopt;
    }
    char stamp[96];
    // tm counts years from 1900 and months from 0, hence the additions.
    std::snprintf(stamp, sizeof stamp, "rotorvex-%04d%02d%02d-%02d%02d%02d", localTime.tm_year + 1900,
                  localTime.tm_mon + 1, localTime.tm_mday, localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
    ScreenshotPaths paths;
    // Both names must be free, so a pair shares its suffix: if only the "-4x3" file exists, both
    // pictures get "-2".
    for (int copy = 1;; ++copy) {
        const std::string stem = copy == 1 ? stamp : std::string(stamp) + "-" + std::to_string(copy);
        paths = {folder / (stem + ".png"), folder / (stem + "-4x3.png")};
        if (!fs::exists(paths.screen, code) && !fs::exists(paths.scaled, code)) break;
    }
    for (const auto& [path, image] : {std::pair{paths.screen, &screen}, std::pair{paths.scaled, &scaled}}) {
        if (!writePng(os::textOf(path), image->width, image->height, image->rgb)) {
            error = "cannot write " + os::textOf(path);
            return std::nullopt;
        }
    }
    return paths;
}

}  // namespace rvx
