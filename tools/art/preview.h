// RGB previews of the palette pictures, for the documentation and for looking at the art.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "art/canvas.h"

namespace rvx::art {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // three bytes a pixel, top row first

    RgbImage() = default;
    RgbImage(int w, int h, Colour6 fill = {});
    void put(int x, int y, Colour6 colour);
};

// Palette indexes shown through a 6-bit palette, as the display expands them to 8 bits.
RgbImage showIndexed(const std::vector<std::uint8_t>& pixels, int width, int height,
                     const std::array<Colour6, 256>& palette);
// Index 0 left out, so whatever is below shows (the way sprites and tiles are drawn).
void drawIndexedOver(RgbImage& target, int x, int y, const std::vector<std::uint8_t>& pixels, int width,
                     int height, const std::array<Colour6, 256>& palette);
RgbImage enlarged(const RgbImage& image, int factor);
void paste(RgbImage& target, int x, int y, const RgbImage& source);
RgbImage cropped(const RgbImage& image, int x, int y, int width, int height);
// False when the file cannot be written.
bool savePng(const std::string& path, const RgbImage& image);

std::array<Colour6, 256> paletteOf(const FilePalette& palette);

}  // namespace rvx::art

namespace rvx::art {

// Text in the kit's 8x8 font, each font pixel scale x scale, background left as it is.
void drawText(RgbImage& target, int x, int y, std::string_view text, Colour6 colour, int scale = 1);

}  // namespace rvx::art
