// screenToRgb (declared in png_file.h), kept out of png_file.cpp so that the builds with libpng and
// without it share it.
#include "platform/png_file.h"

namespace rvx {

std::vector<std::uint8_t> screenToRgb(const std::uint8_t* pixels, const Palette& palette) {
    std::vector<std::uint8_t> rgb(ScreenBytes * 3);
    for (int i = 0; i < ScreenBytes; ++i) {
        for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = expandComponent(palette[pixels[i] * 3 + c] & 63);
    }
    return rgb;
}

}  // namespace rvx
