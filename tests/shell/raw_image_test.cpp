// The headerless sprite sheets as start-up reads them: whatever bytes the file has, colour 0 for
// the rest, and nothing from what is no file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/null_platform.h"
#include "support/program.h"
#include "shell/resources.h"

namespace rvx {
namespace {

namespace fs = std::filesystem;

TEST(RawImage, MissingBytesAreColourZeroAndExtraBytesAreLeftUnread) {
    const fs::path dir = test::scratchDir("raw-image");
    std::ofstream(dir / "short.raw", std::ios::binary) << std::string(7, '\x05');
    std::ofstream(dir / "long.raw", std::ios::binary) << std::string(12, '\x06') << std::string(100, '\x07');
    std::ofstream(dir / "empty.raw", std::ios::binary);
    fs::create_directory(dir / "folder.raw");
    ASSERT_EQ(::mkfifo((dir / "pipe.raw").c_str(), 0644), 0);
    struct Case {
        const char* file;
        int bytes, value;  // the first `bytes` pixels are `value`, the rest 0
    };
    const Case cases[] = {{"short.raw", 7, 5},  {"long.raw", 12, 6},  {"empty.raw", 0, 0},
                          {"missing.raw", 0, 0}, {"folder.raw", 0, 0}, {"pipe.raw", 0, 0}};
    NullPlatform platform;
    Kit kit(platform);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        kit.layer(0).fill(0xEE);
        loadRawImage(kit, 0, (dir / c.file).string(), 10, 20, 3, 2);  // 4 x 3 pixels
        for (int i = 0; i < 12; ++i) EXPECT_EQ(kit.getPixel(0, 10 + i % 4, 20 + i / 4), i < c.bytes ? c.value : 0) << i;
        EXPECT_EQ(kit.getPixel(0, 14, 20), 0xEE);
        EXPECT_EQ(kit.getPixel(0, 10, 23), 0xEE);
    }
}

}  // namespace
}  // namespace rvx
