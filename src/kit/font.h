// The kit's own 8x8 font: one glyph per code page 437 byte, bit 7 of a row is its leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

namespace rvx {

using Glyph = std::array<std::uint8_t, 8>;
using Font = std::array<Glyph, 256>;

const Font& kitFont();

}  // namespace rvx
