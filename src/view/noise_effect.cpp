#include "view/noise_effect.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace rvx {
namespace {

using ColumnMask = std::array<std::uint8_t, ScreenWidth>;  // 0xFF for the columns that move

// target = source where the mask is set; a form the compiler turns into whole-vector operations.
void blendRow(std::uint8_t* target, const std::uint8_t* source, const ColumnMask& mask) {
    for (int c = 0; c < ScreenWidth; ++c) {
        target[c] = static_cast<std::uint8_t>((source[c] & mask[c]) | (target[c] & ~mask[c]));
    }
}

}  // namespace

void applyNoiseEffect(Kit& kit) {
    ColumnMask up{}, down{};
    for (int c = 0; c < ScreenWidth; ++c) {
        const bool movesDown = static_cast<int>(std::floor(kit.rnd() * 2)) == 1;
        (movesDown ? down : up)[c] = 0xFF;
    }
    // Row by row rather than column by column, which a 320-byte stride makes slow. The columns
    // moving up read the row below before it changes by going top to bottom; the ones moving
    // down, bottom to top. Each pass leaves the other pass's columns alone.
    std::uint8_t* pixels = kit.layerSegment(1);
    for (int y = 0; y <= ScreenHeight - 3; ++y) {
        blendRow(pixels + y * ScreenWidth, pixels + (y + 1) * ScreenWidth, up);
    }
    for (int y = ScreenHeight - 1; y >= 2; --y) {
        blendRow(pixels + y * ScreenWidth, pixels + (y - 1) * ScreenWidth, down);
    }
}

}  // namespace rvx
