// The CPU's 4:3 scaling: the whole factors the picture goes up by before its filtered last step,
// and a scaler kept from one window size to the next.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/picture_scaler.h"

namespace rvx {
namespace {

TEST(PictureScaler, TheSmallestWholeFactorThatReachesTheTargetWithinTheTextureLimit) {
    struct Case {
        int source, target, maximumSize;
        int factor;
    };
    const Case cases[] = {
        {320, 960, 0, 3},       // exactly
        {200, 720, 0, 4},       // 3.6 times: up to 4, then filtered down
        {320, 961, 0, 4},
        {320, 100, 0, 1},       // a window smaller than the picture
        {320, 20000, 8192, 25},  // as large as the graphics card's textures go
        {640, 300, 512, 1},     // a limit below the picture itself: still once
    };
    for (const Case& c : cases) {
        EXPECT_EQ(upscaleFactor(c.source, c.target, c.maximumSize), c.factor)
            << c.source << " to " << c.target << " within " << c.maximumSize;
    }
}

// A window one row shorter at the same width (334x250 and 333x250 windows give 333x250 and
// 333x249 pictures) must not reuse the rows worked out for the other.
TEST(PictureScaler, AScalerKeptOverWindowSizesDrawsWhatAFreshOneDraws) {
    ArgbPicture source{320, 200, std::vector<std::uint32_t>(320 * 200)};
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            source.pixels[static_cast<std::size_t>(y * source.width + x)] =
                0xFF000000u | static_cast<std::uint32_t>((x * 37) & 0xFF) << 16 | static_cast<std::uint32_t>(y & 0xFF);
        }
    }
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{333, 250}, {333, 249}, {960, 720}, {800, 720}};
    PictureScaler kept;
    for (const Size& size : sizes) {
        const std::size_t count = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
        std::vector<std::uint32_t> drawn(count), fresh(count);
        kept.scale(source, drawn.data(), size.width, size.width, size.height);
        PictureScaler().scale(source, fresh.data(), size.width, size.width, size.height);
        EXPECT_TRUE(drawn == fresh) << size.width << "x" << size.height;
    }
}

}  // namespace
}  // namespace rvx
