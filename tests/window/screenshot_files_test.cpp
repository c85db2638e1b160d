// F12's files: named by the local time, never over an earlier shot, in a folder made when needed.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sdl/screenshot_files.h"
#include "support/program.h"

namespace rvx {
namespace {

namespace fs = std::filesystem;

// Three bytes a pixel, all 200. The cast comes first so that the whole product is worked out in
// size_t rather than int.
RgbShot plain(int width, int height) {
    return RgbShot{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3, 200)};
}

// Both pairs get the same time, so the second finds the plain names taken and moves on to -2,
// which goes before the -4x3 of the scaled file.
TEST(ScreenshotFiles, PairsNamedByTheTimeAndNumberedWithinOneSecond) {
    const fs::path folder = test::scratchDir("screenshot-files") / "screenshots";
    std::tm time{};
    // std::tm counts years from 1900 and months from 0, so 125, 2 and 7 give 20250307 in the names
    // below.
    time.tm_year = 125;
    time.tm_mon = 2;
    time.tm_mday = 7;
    time.tm_hour = 9;
    time.tm_min = 5;
    time.tm_sec = 3;
    std::string error;
    const auto first = writeScreenshots(folder, time, plain(320, 200), plain(960, 720), error);
    const auto second = writeScreenshots(folder, time, plain(320, 200), plain(960, 720), error);
    ASSERT_TRUE(first && second) << error;
    EXPECT_EQ(first->screen, folder / "rotorvex-20250307-090503.png");
    EXPECT_EQ(first->scaled, folder / "rotorvex-20250307-090503-4x3.png");
    EXPECT_EQ(second->screen, folder / "rotorvex-20250307-090503-2.png");
    EXPECT_EQ(second->scaled, folder / "rotorvex-20250307-090503-2-4x3.png");
    for (const fs::path& path : {first->screen, first->scaled, second->screen, second->scaled}) {
        // A PNG file starts with the byte 0x89, so its letters are at offsets 1 to 3.
        EXPECT_EQ(test::readFile(path).substr(1, 3), "PNG") << path;
    }
}

// A shot whose other file the player deleted still holds its name: a new pair never overwrites it.
TEST(ScreenshotFiles, ANameIsTakenWhileEitherOfItsFilesIsThere) {
    for (const bool keepScreen : {true, false}) {
        // Each pass has its own folder, so the file kept in one cannot take a name in the other.
        const fs::path folder = test::scratchDir(keepScreen ? "screen-kept" : "scaled-kept");
        std::string error;
        const auto first = writeScreenshots(folder, std::tm{}, plain(320, 200), plain(960, 720), error);
        ASSERT_TRUE(first) << error;
        const fs::path kept = keepScreen ? first->screen : first->scaled;
        const std::string keptBytes = test::readFile(kept);
        fs::remove(keepScreen ? first->scaled : first->screen);
        // One pixel instead of a full picture, so writing over the kept file would change its
        // bytes.
        const auto second = writeScreenshots(folder, std::tm{}, plain(1, 1), plain(1, 1), error);
        ASSERT_TRUE(second) << error;
        // A zeroed std::tm is year 1900, month 0 printed as 01, and day 0, hence 19000100.
        EXPECT_EQ(second->screen.filename(), "rotorvex-19000100-000000-2.png") << kept;
        EXPECT_EQ(test::readFile(kept), keptBytes) << kept;
    }
}

TEST(ScreenshotFiles, AFolderThatCannotBeMadeIsReported) {
    const fs::path dir = test::scratchDir("screenshot-blocked");
    // A regular file already holds the folder's name, so no directory can be made there.
    test::writeFile(dir / "screenshots", "a file where the folder should be");
    std::string error;
    EXPECT_FALSE(writeScreenshots(dir / "screenshots", std::tm{}, plain(1, 1), plain(1, 1), error));
    // Only the path's name is looked for, leaving the message's wording free.
    EXPECT_NE(error.find("screenshots"), std::string::npos) << error;
}

}  // namespace
}  // namespace rvx
