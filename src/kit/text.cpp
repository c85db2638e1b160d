// printText: the kit font's glyphs drawn into a layer, set pixels only.
#include <cstdint>

#include "kit/font.h"
#include "kit/kit.h"

namespace rvx {

namespace {

constexpr int CentreText = -32768;
constexpr int GlyphSize = 8;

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
    const Font& font = kitFont();
    for (unsigned char character : text) {
        if (left >= ScreenWidth) break;
        if (left >= 0 && left + GlyphSize <= ScreenWidth && y >= 0 && y + GlyphSize <= ScreenHeight) {
            // Wholly inside the layer, as nearly every text is: no clipping per pixel.
            const Glyph& glyph = font[character];
            std::uint8_t* out = pixels.data() + y * ScreenWidth + left;
            for (int row = 0; row < GlyphSize; ++row, out += ScreenWidth) {
                const unsigned bits = glyph[row];
                for (int column = 0; bits && column < GlyphSize; ++column) {
                    if ((bits >> (7 - column)) & 1) out[column] = value;
                }
            }
        } else if (left > -GlyphSize) {
            const Glyph& glyph = font[character];
            for (int row = 0; row < GlyphSize; ++row) {
                const int py = y + row;
                if (py < 0 || py >= ScreenHeight) continue;
                for (int column = 0; column < GlyphSize; ++column) {
                    const long long px = left + column;
                    if (px < 0 || px >= ScreenWidth) continue;
                    if ((glyph[row] >> (7 - column)) & 1) pixels[py * ScreenWidth + px] = value;
                }
            }
        }
        left += GlyphSize;
    }
}

}  // namespace rvx
