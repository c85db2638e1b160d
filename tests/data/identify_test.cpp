// Every bundled picture opens in a reader that is not ours: ImageMagick's identify.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/data_files.h"

namespace rvx {
namespace {

// The shell returns a non-zero status when the command cannot be found, so zero means identify was
// found and ran.
bool identifyAvailable() { return std::system("identify -version >/dev/null 2>&1") == 0; }

// What identify says: width, height, bits a channel and the number of distinct colours.
std::string identify(const std::filesystem::path& path) {
    // Error output is merged into the text, so when a picture cannot be read the caller's failure
    // message shows what identify complained of.
    const std::string command = "identify -format '%w %h %z %k' '" + path.string() + "' 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

TEST(ThirdPartyReader, OpensEveryPictureWithItsSizeDepthAndColours) {
    if (!identifyAvailable()) {
        // Only the exact value "true" turns a missing tool into a failure; elsewhere the test is
        // skipped.
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true") {
            FAIL() << "ImageMagick's identify is missing; CI must have it";
        }
        GTEST_SKIP() << "ImageMagick's identify is not installed";
    }
    struct Picture {
        const char* name;
        int width, height, maxColours;
    };
    // The limit is 128 for pictures that keep to colours 0-127, and 256 for the title, which has a
    // palette of its own.
    for (const Picture& p : {Picture{"sandback.bmp", 320, 200, 128}, Picture{"tpic.pcx", 160, 8, 128},
                             Picture{"rvxmenu.pcx", 320, 200, 128}, Picture{"rvx.bmp", 320, 200, 256}}) {
        const std::string said = identify(test::DataDir / p.name);
        int width = 0, height = 0, depth = 0, colours = 0;
        // All four numbers must parse: an error text yields fewer, and the test stops before
        // comparing the zeros.
        ASSERT_EQ(std::sscanf(said.c_str(), "%d %d %d %d", &width, &height, &depth, &colours), 4)
            << p.name << ": " << said;
        EXPECT_EQ(width, p.width) << p.name;
        EXPECT_EQ(height, p.height) << p.name;
        EXPECT_EQ(depth, 8) << p.name;
        // A blank or nearly blank picture would fall below this.
        EXPECT_GE(colours, 8) << p.name;
        EXPECT_LE(colours, p.maxColours) << p.name;
    }
}

}  // namespace
}  // namespace rvx
