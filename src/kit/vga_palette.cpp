// The VGA default palette, built once from the hardware's published component values.
#include "kit/vga_palette.h"

#include <array>
#include <cstdint>

namespace rvx {

namespace {

using Rgb = std::array<std::uint8_t, 3>;

constexpr std::array<Rgb, 16> TextColours = {{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   // black, blue, green, cyan
    {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},  // red, magenta, brown, light grey
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},  // dark grey and the bright ones
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},  // ... up to white
}};

constexpr std::array<std::uint8_t, 16> GreyRamp = {0,  5,  8,  11, 14, 17, 20, 24,
                                                   28, 32, 36, 40, 45, 50, 56, 63};

// The five levels each hue wheel steps through, from its weakest component to its strongest,
// for high, medium and low intensity (outer) at high, medium and low saturation (inner).
constexpr std::array<std::array<std::uint8_t, 5>, 9> WheelLevels = {{
    {0, 16, 31, 47, 63},
    {31, 39, 47, 55, 63},
    {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},
    {14, 17, 21, 24, 28},
    {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},
    {8, 10, 12, 14, 16},
    {11, 12, 13, 15, 16},
}};

// Entry k of a wheel as level indexes (red, green, blue): from blue through magenta, red,
// yellow, green and cyan back toward blue, one component rising or falling by one level at a
// time, four entries between neighbouring corners.
constexpr Rgb wheelStep(int k) {
    const int corner = k / 4;  // 0 blue, 1 magenta, 2 red, 3 yellow, 4 green, 5 cyan
    const auto rising = static_cast<std::uint8_t>(k % 4);
    const auto falling = static_cast<std::uint8_t>(4 - k % 4);
    switch (corner) {
        case 0: return {rising, 0, 4};   // red rises toward magenta
        case 1: return {4, 0, falling};  // blue falls toward red
        case 2: return {4, rising, 0};   // green rises toward yellow
        case 3: return {falling, 4, 0};  // red falls toward green
        case 4: return {0, 4, rising};   // blue rises toward cyan
        default: return {0, falling, 4};  // green falls back toward blue
    }
}

Palette buildPalette() {
    Palette palette{};
    auto set = [&palette](int index, Rgb rgb) {
        for (int c = 0; c < 3; ++c) palette[3 * index + c] = rgb[c];
    };
    for (int i = 0; i < 16; ++i) set(i, TextColours[i]);
    for (int i = 0; i < 16; ++i) set(16 + i, {GreyRamp[i], GreyRamp[i], GreyRamp[i]});
    for (int wheel = 0; wheel < 9; ++wheel) {
        const auto& levels = WheelLevels[wheel];
        for (int k = 0; k < 24; ++k) {
            const Rgb step = wheelStep(k);
            set(32 + 24 * wheel + k, {levels[step[0]], levels[step[1]], levels[step[2]]});
        }
    }
    // Entries 248-255 stay black.
    return palette;
}

}  // namespace

const Palette& vgaDefaultPalette() {
    static const Palette palette = buildPalette();
    return palette;
}

}  // namespace rvx
