// Layer 0 and a 6-bit palette turned into ARGB8888 pixels through a 256-entry lookup table.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace rvx {

using ArgbTable = std::array<std::uint32_t, 256>;

// Opaque ARGB8888 of every palette entry, each 6-bit component widened as the display shows it.
ArgbTable argbTableOf(const Palette& palette);

// Converts whole screens, rebuilding its lookup table only when the palette differs from the last
// one it saw (most frames keep their palette; fades and rotations change it every retrace).
class ArgbConverter {
public:
    // pixels: ScreenHeight rows of ScreenWidth ARGB8888 values, pitchBytes apart (a locked texture).
    void convert(const std::uint8_t* layer0, const Palette& palette, void* pixels, int pitchBytes);

private:
    Palette lastPalette_{};
    ArgbTable table_ = argbTableOf(Palette{});
};

}  // namespace rvx
