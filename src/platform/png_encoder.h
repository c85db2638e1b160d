// A PNG encoder that needs no library (for builds without libpng): the pixels go out uncompressed.
#pragma once

#include <cstdint>
#include <vector>

namespace rvx {

// The bytes of a PNG file (8-bit RGB, no interlace) of width x height pixels; rgb holds three bytes a
// pixel, top row first. Empty when the size is not positive or rgb does not hold exactly that many.
std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace rvx
