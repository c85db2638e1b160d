/*
 * Turns a text screen's cells into one RGB picture, and tells when blinking characters are lit. A
 * caller asks blinkOnAt for the phase of a moment and hands it to renderTextScreen, which reads no
 * clock itself, so the same screen, font and phase give the same picture. With hasBlinkingCells a
 * caller can tell whether a turned phase calls for repainting.
 */
#include "platform/text_render.h"

#include <algorithm>
#include <cmath>

namespace rvx {

const std::array<std::array<std::uint8_t, 3>, 16>& textColours() {
    static const std::array<std::array<std::uint8_t, 3>, 16> colours = {{
        {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
        {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
        {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
        {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
    }};
    return colours;
}

bool blinkOnAt(double seconds) { return std::fmod(seconds, TextBlinkPeriod) < TextBlinkPeriod / 2; }

bool hasBlinkingCells(const TextScreen& screen) {
    return std::any_of(screen.cells.begin(), screen.cells.end(),
                       [](const TextCell& cell) { return (cell.attribute & 0x80) != 0; });
}

std::vector<std::uint8_t> renderTextScreen(const TextScreen& screen, const FontRows& font, bool blinkOn) {
    std::vector<std::uint8_t> rgb(TextPixelWidth * TextPixelHeight * 3);
    for (int row = 0; row < TextRows; ++row) {
        for (int column = 0; column < TextColumns; ++column) {
            const TextCell& cell = screen.at(row, column);
            const auto& fore = textColours()[cell.attribute & 15];
            // Three bits only, as bit 7 is the blink: 0x9E gives yellow (14) on blue (1),
            // blinking.
            const auto& back = textColours()[(cell.attribute >> 4) & 7];
            bool hidden = (cell.attribute & 0x80) && !blinkOn;
            const auto& glyph = font[cell.character];
            for (int y = 0; y < TextCellHeight; ++y) {
                // A hidden cell draws as all background. Halving y doubles the rows: y 14 and 15
                // both read glyph row 7.
                std::uint8_t bits = hidden ? 0 : glyph[y / 2];
                // Row 1, column 2, y 3 starts at (19 * 640 + 16) * 3 = byte 36528.
                std::uint8_t* out = &rgb[((row * TextCellHeight + y) * TextPixelWidth + column * TextCellWidth) * 3];
                for (int x = 0; x < TextCellWidth; ++x, out += 3) {
                    const auto& colour = (bits & (0x80 >> x)) ? fore : back;
                    out[0] = colour[0];
                    out[1] = colour[1];
                    out[2] = colour[2];
                }
            }
        }
    }
    return rgb;
}

}  // namespace rvx
