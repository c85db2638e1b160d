#include "platform/sdl/argb_conversion.h"

#include <bit>
#include <cstring>

#include "platform/png_file.h"

namespace rvx {
namespace {

// Where the byte at offset i of a loaded 32-bit word lands in it.
constexpr int shiftOfByte(int i) {
    return std::endian::native == std::endian::little ? 8 * i : 24 - 8 * i;
}

}  // namespace

ArgbTable argbTableOf(const Palette& palette) {
    ArgbTable table{};
    for (int entry = 0; entry < 256; ++entry) {
        const std::uint32_t red = expandComponent(palette[entry * 3] & 63);
        const std::uint32_t green = expandComponent(palette[entry * 3 + 1] & 63);
        const std::uint32_t blue = expandComponent(palette[entry * 3 + 2] & 63);
        table[entry] = 0xFF000000u | red << 16 | green << 8 | blue;
    }
    return table;
}

void ArgbConverter::convert(const std::uint8_t* layer0, const Palette& palette, void* pixels,
                            int pitchBytes) {
    if (std::memcmp(palette.data(), lastPalette_.data(), lastPalette_.size()) != 0) {
        lastPalette_ = palette;
        table_ = argbTableOf(palette);
    }
    // A local copy of the table: the compiler then knows the stores into the texture never
    // change it, and keeps the loop free of reloads.
    const ArgbTable table = table_;
    auto* row = static_cast<std::uint8_t*>(pixels);
    for (int y = 0; y < ScreenHeight; ++y, row += pitchBytes) {
        auto* out = reinterpret_cast<std::uint32_t*>(row);
        const std::uint8_t* in = layer0 + y * ScreenWidth;
        for (int x = 0; x < ScreenWidth; x += 4) {
            // One load for four indexes: the loop is bound by its loads.
            std::uint32_t four;
            std::memcpy(&four, in + x, 4);
            out[x] = table[(four >> shiftOfByte(0)) & 0xFF];
            out[x + 1] = table[(four >> shiftOfByte(1)) & 0xFF];
            out[x + 2] = table[(four >> shiftOfByte(2)) & 0xFF];
            out[x + 3] = table[(four >> shiftOfByte(3)) & 0xFF];
        }
    }
}

}  // namespace rvx
