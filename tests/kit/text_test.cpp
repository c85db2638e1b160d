// printText: glyphs from the kit font, transparent background, clipping and centring.
#include <gtest/gtest.h>

#include <string>

#include "kit/font.h"
#include "kit/kit.h"
#include "support/null_platform.h"

namespace rvx {
namespace {

// Checks text drawing against a second, independent drawing. expected() takes a background and
// paints the set bits of each kit glyph onto a copy, the kit prints the same string into a real
// layer, and differences() counts the bytes that disagree over the whole layer, so a stray pixel
// far from the text counts as much as a missing one. The cases of a test share one kit, so the
// loops refill the layer before each print.
class TextTest : public ::testing::Test {
protected:
    // The text as it should look: each glyph's set bits, bit 7 leftmost, 8 pixels a character.
    static Layer expected(const Layer& background, const std::string& text, int x, int y,
                          int colour) {
        Layer layer = background;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The cast keeps codes above 127 usable as an index: '\x84' is 132, but would be
            // negative where char is signed.
            const Glyph& glyph = kitFont()[static_cast<unsigned char>(text[i])];
            for (int row = 0; row < 8; ++row) {
                for (int column = 0; column < 8; ++column) {
                    // Worked out in 64 bits and clipped before any index is formed. For x = -4 the
                    // first glyph's columns 0-3 land on -4 to -1 and are skipped, and column 4
                    // lands on pixel 0.
                    const long long px = x + 8LL * static_cast<long long>(i) + column;
                    const int py = y + row;
                    if (px < 0 || px >= ScreenWidth || py < 0 || py >= ScreenHeight) continue;
                    if (glyph[row] & (0x80 >> column)) {
                        layer[static_cast<std::size_t>(py * ScreenWidth + px)] = static_cast<std::uint8_t>(colour);
                    }
                }
            }
        }
        return layer;
    }

    static int differences(const Layer& a, const Layer& b) {
        int count = 0;
        for (int i = 0; i < ScreenBytes; ++i) count += a[i] != b[i];
        return count;
    }

    NullPlatform platform;
    Kit kit{platform};
};

TEST_F(TextTest, TheFontHasGlyphsForWhatTheGamePrints) {
    for (unsigned char c : std::string("AWgy09:-.\x84")) {
        int bits = 0;
        for (std::uint8_t row : kitFont()[c]) bits += row;
        EXPECT_GT(bits, 0) << "character " << int{c};
    }
}

// Placed where asked and clipped past every edge; the background shows between the strokes.
TEST_F(TextTest, GlyphsAreDrawnSetPixelsOnlyAndClipped) {
    struct Case {
        std::string text;
        int x, y;
    };
    const Case cases[] = {
        {"LOADING", 0, 0},   {"Frags: 10", 124, 8}, {"Ja Korvis-set\x84", 30, 100},
        {"WW", -4, 50},      {"WW", -16, 50},       {"WW", 316, 50},     {"WW", 320, 50},
        {"WW", 50, -4},      {"WW", 50, -8},        {"WW", 50, 196},     {"WW", 50, 200},
        {"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", -100, 150},
    };
    Layer background;
    // Background values are 1 to 3, so neither a 0 painted between the strokes nor a text pixel of
    // colour 12 can pass for background.
    for (int i = 0; i < ScreenBytes; ++i) background[i] = static_cast<std::uint8_t>(1 + i % 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.x << "," << c.y);
        kit.layer(1) = background;
        kit.printText(1, c.text, c.x, c.y, 12);
        EXPECT_EQ(differences(kit.layer(1), expected(background, c.text, c.x, c.y, 12)), 0);
    }
}

// Centring halves the unsigned 16-bit value of 320 minus the text's width.
TEST_F(TextTest, CentredTextStartsAtHalfTheRoomLeft) {
    struct Case {
        int length;
        int start;  // -1: nothing shows
    };
    // One character leaves 320 - 8 = 312, half of which is 156. With 41 characters 320 - 328 = -8
    // becomes 65528 unsigned, and its half, 32764, lies far past the right edge.
    const Case cases[] = {{1, 156}, {8, 128}, {9, 124}, {30, 40}, {40, 0}, {41, -1}, {60, -1}};
    Layer blank{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(static_cast<std::size_t>(c.length), 'H');
        kit.layer(0).fill(0);
        // An x of -32768 asks for centring instead of naming a position; y is used as given.
        kit.printText(0, text, -32768, 96, 12);
        if (c.start < 0) {
            EXPECT_EQ(differences(kit.layer(0), blank), 0);
        } else {
            EXPECT_EQ(differences(kit.layer(0), expected(blank, text, c.start, 96, 12)), 0);
        }
    }
    // Layer 0 needs no refill here: the 60-character case was just checked to leave it blank.
    kit.printText(0, "", -32768, 96, 12);
    EXPECT_EQ(differences(kit.layer(0), blank), 0) << "an empty text draws nothing";
}

}  // namespace
}  // namespace rvx
