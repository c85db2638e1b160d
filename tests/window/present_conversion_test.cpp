// The window's conversion of layer 0 and the 6-bit palette to ARGB8888.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/argb_conversion.h"

namespace rvx {
namespace {

TEST(PresentConversion, SixBitComponentsWidenAsTheDisplayShowsThem) {
    Palette palette{};
    palette[3 * 1 + 0] = 63;  // entry 1: full red
    palette[3 * 2 + 1] = 42;  // entry 2: VGA's middle green
    palette[3 * 3 + 2] = 21;  // entry 3: dark blue
    palette[3 * 4 + 0] = 1;   // entry 4: the faintest red
    const ArgbTable table = argbTableOf(palette);
    EXPECT_EQ(table[0], 0xFF000000u);
    EXPECT_EQ(table[1], 0xFFFF0000u);
    EXPECT_EQ(table[2], 0xFF00AA00u);
    EXPECT_EQ(table[3], 0xFF000055u);
    EXPECT_EQ(table[4], 0xFF040000u);
}

// A padded pitch like a locked texture's; a palette change after a first conversion must show.
TEST(PresentConversion, FollowsPaletteChangesAndKeepsToThePitch) {
    std::vector<std::uint8_t> layer(ScreenBytes, 0);
    layer[0] = 5;
    layer[ScreenBytes - 1] = 7;
    const int pitchPixels = ScreenWidth + 16;
    std::vector<std::uint32_t> pixels(pitchPixels * ScreenHeight, 0x12345678u);
    Palette palette{};
    palette[5 * 3] = 63;
    ArgbConverter converter;
    converter.convert(layer.data(), palette, pixels.data(), pitchPixels * 4);
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    EXPECT_EQ(pixels[1], 0xFF000000u);
    EXPECT_EQ(pixels[ScreenWidth], 0x12345678u) << "the padding of a row is not the picture's";

    palette[5 * 3] = 0;
    palette[5 * 3 + 2] = 63;
    palette[7 * 3 + 1] = 63;
    converter.convert(layer.data(), palette, pixels.data(), pitchPixels * 4);
    EXPECT_EQ(pixels[0], 0xFF0000FFu);
    EXPECT_EQ(pixels[(ScreenHeight - 1) * pitchPixels + ScreenWidth - 1], 0xFF00FF00u);

    // Only an entry of the upper half changes (a colour cycle of the high entries).
    layer[1] = 250;
    palette[250 * 3] = 63;
    converter.convert(layer.data(), palette, pixels.data(), pitchPixels * 4);
    EXPECT_EQ(pixels[1], 0xFFFF0000u);
}

}  // namespace
}  // namespace rvx
