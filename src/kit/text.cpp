// printText: the kit font's glyphs drawn into a layer, set pixels only.
#include <array>
#include <cstdint>
#include <cstring>

#include "kit/font.h"
#include "kit/kit.h"

namespace rvx {

namespace {

constexpr int CentreText = -32768;
constexpr int GlyphSize = 8;

// Each possible glyph row as eight bytes in screen order, 0xFF under a set pixel: a row inside
// the layer is then drawn with one load, blend and store of 8 bytes instead of eight tests.
constexpr std::array<std::uint64_t, 256> rowMasks = [] {
    std::array<std::uint64_t, 256> masks{};
    for (unsigned bits = 0; bits < 256; ++bits) {
        std::array<std::uint8_t, GlyphSize> bytes{};
        for (int column = 0; column < GlyphSize; ++column) bytes[column] = ((bits >> (7 - column)) & 1) ? 0xFF : 0;
        // The builtin behind std::bit_cast: the web build's standard library predates the function.
        masks[bits] = __builtin_bit_cast(std::uint64_t, bytes);
    }
    return masks;
}();

void drawGlyphRow(std::uint8_t* out, unsigned bits, std::uint64_t colours) {
    const std::uint64_t mask = rowMasks[bits & 0xFF];
    std::uint64_t pixels;
    std::memcpy(&pixels, out, sizeof pixels);
    pixels = (pixels & ~mask) | (colours & mask);
    std::memcpy(out, &pixels, sizeof pixels);
}

}  // namespace

void Kit::printText(int n, std::string_view text, int x, int y, int colour) {
    long long left = x;
    if (x == CentreText) {
        // The halving is done on the unsigned 16-bit value of 320 minus the text's width, so a
        // text wider than the screen starts far beyond its right edge and shows nothing.
        const auto room = static_cast<std::uint16_t>(ScreenWidth - GlyphSize * text.size());
        left = room / 2;
    }
    if (y <= -GlyphSize || y >= ScreenHeight) return;
    Layer& pixels = layer(n);
    const auto value = static_cast<std::uint8_t>(colour);
    const std::uint64_t colours = value * 0x0101010101010101ull;
    const Font& font = kitFont();
    for (unsigned char character : text) {
        if (left >= ScreenWidth) break;
        if (left >= 0 && left + GlyphSize <= ScreenWidth && y >= 0 && y + GlyphSize <= ScreenHeight) {
            // Wholly inside the layer, as nearly every text is: no clipping per pixel.
            const Glyph& glyph = font[character];
            std::uint8_t* out = pixels.data() + y * ScreenWidth + left;
            for (int row = 0; row < GlyphSize; ++row, out += ScreenWidth) {
                if (glyph[row]) drawGlyphRow(out, glyph[row], colours);
            }
        } else if (left > -GlyphSize) {
            const Glyph& glyph = font[character];
            for (int row = 0; row < GlyphSize; ++row) {
                const int py = y + row;
                if (py < 0 || py >= ScreenHeight) continue;
                for (int column = 0; column < GlyphSize; ++column) {
                    const long long px = left + column;
                    if (px < 0 || px >= ScreenWidth) continue;
                    if ((glyph[row] >> (7 - column)) & 1) pixels[static_cast<std::size_t>(py * ScreenWidth + px)] = value;
                }
            }
        }
        left += GlyphSize;
    }
}

}  // namespace rvx
