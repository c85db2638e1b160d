// Sprite buffers: sizes and headers, grabbing, the four pastes with clipping, and box overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "kit/kit.h"
#include "support/null_platform.h"

namespace rvx {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds sprites by hand in the layout the kit reads: the width in bits and the height, two bytes
// each with the low byte first, then one byte per pixel, row by row. A width of 15 is stored as
// 120, 0. The tests fill a layer, grab from it or paste onto it, then compare pixels with values
// worked out separately. Counting a colour over a whole layer shows strays outside the expected
// box. Several counts rely on a new kit's layers being all zero.
Bytes makeSprite(int width, int height, const std::function<int(int, int)>& pixel) {
    Bytes sprite = {static_cast<std::uint8_t>(width * 8 & 0xFF),
                    static_cast<std::uint8_t>(width * 8 >> 8), static_cast<std::uint8_t>(height),
                    static_cast<std::uint8_t>(height >> 8)};
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) sprite.push_back(static_cast<std::uint8_t>(pixel(c, r)));
    }
    return sprite;
}

// With one colour throughout, the number of pixels a paste has drawn can be read off with
// countColour.
Bytes solidSprite(int width, int height, int colour) {
    return makeSprite(width, height, [colour](int, int) { return colour; });
}

// Each test gets a new platform and kit, so layers filled by one test do not reach the next. The
// platform comes first because the kit is built from it.
class SpritesTest : public ::testing::Test {
protected:
    // Scans the whole layer, not just the pasted box. The colour is compared with bytes, so it
    // must lie in 0 to 255 to match.
    int countColour(int n, int colour) const {
        const Layer& pixels = kit.layer(n);
        return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour));
    }

    NullPlatform platform;
    Kit kit{platform};
};

TEST_F(SpritesTest, SizesAndHeaderOfAGrabbedBox) {
    // Corners are inclusive and the header takes 4 bytes: 15 x 7 + 4 = 109.
    EXPECT_EQ(Kit::spriteBytes(0, 0, 14, 6), 109);     // a helicopter
    EXPECT_EQ(Kit::spriteBytes(14, 6, 0, 0), 109);     // corners the other way round
    EXPECT_EQ(Kit::spriteBytes(0, 0, 95, 71), 6916);   // the view buffer
    EXPECT_EQ(Kit::spriteBytes(0, 0, 63, 15), 1028);   // the loading stamp
    EXPECT_EQ(Kit::spriteBytes(0, 0, 0, 0), 5);        // the shot

    for (int y = 0; y < 7; ++y) {
        // The values are all different and reach only 14 + 96 = 110, so they fit a byte and never
        // equal the 0xEE filler below.
        for (int x = 0; x < 15; ++x) kit.setPixel(0, 20 + x, 30 + y, x + 16 * y);
    }
    Bytes sprite(109, 0xEE);
    kit.grabSprite(0, 20, 30, 34, 36, sprite);
    EXPECT_EQ(Bytes(sprite.begin(), sprite.begin() + 4), (Bytes{120, 0, 7, 0}));
    EXPECT_EQ(Kit::spriteWidth(sprite), 15);
    EXPECT_EQ(Kit::spriteHeight(sprite), 7);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 15; ++x) ASSERT_EQ(sprite[4 + 15 * y + x], x + 16 * y);
    }

    // A full row is the case where the width in bits needs its second byte.
    Bytes wide(Kit::spriteBytes(0, 0, 319, 0));
    kit.grabSprite(0, 0, 0, 319, 0, wide);
    EXPECT_EQ(Bytes(wide.begin(), wide.begin() + 4), (Bytes{0x00, 0x0A, 1, 0}));  // 2560

    // One byte short of a header, so both sizes read as 0 although a width is present.
    const Bytes shortSpan = {120, 0, 7};
    EXPECT_EQ(Kit::spriteWidth(shortSpan), 0);
    EXPECT_EQ(Kit::spriteHeight(shortSpan), 0);
}

TEST_F(SpritesTest, GrabbingOutsideTheLayerReadsZero) {
    kit.layer(3).fill(9);
    struct Case {
        int x1, y1, x2, y2;
    };
    // The first two boxes straddle a corner of the layer; the other four lie wholly outside, one
    // past each side. In the first, columns 315 to 319 hold 9 and columns 320 to 324 must read 0.
    const Case cases[] = {{315, 195, 324, 204}, {-3, -2, 4, 5}, {-20, 10, -11, 19},
                          {320, 10, 329, 19},   {10, 200, 19, 209}, {10, -10, 19, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        // The filler tells a pixel written as 0 from one that was skipped.
        Bytes sprite(Kit::spriteBytes(c.x1, c.y1, c.x2, c.y2), 0xEE);
        kit.grabSprite(3, c.x1, c.y1, c.x2, c.y2, sprite);
        const int width = c.x2 - c.x1 + 1;
        for (int r = 0; r <= c.y2 - c.y1; ++r) {
            for (int col = 0; col < width; ++col) {
                const int x = c.x1 + col, y = c.y1 + r;
                const bool inside = x >= 0 && x < 320 && y >= 0 && y < 200;
                ASSERT_EQ(sprite[4 + r * width + col], inside ? 9 : 0) << x << "," << y;
            }
        }
    }
}

TEST_F(SpritesTest, GrabbingIntoATooSmallBufferStopsAtItsEnd) {
    kit.layer(2).fill(5);
    // Nothing, half a header, a header alone, six pixels of the first row, and one byte less than
    // the 109 needed.
    for (std::size_t room : {0u, 2u, 4u, 10u, 108u}) {
        SCOPED_TRACE(room);
        // Longer than the whole sprite, so a write past the span handed to the kit lands here and
        // is seen.
        Bytes memory(120, 0xEE);
        kit.grabSprite(2, 0, 0, 14, 6, std::span<std::uint8_t>(memory.data(), room));
        const Bytes header = {120, 0, 7, 0};
        for (std::size_t i = 0; i < memory.size(); ++i) {
            // Past the room the filler must survive; before it come the header bytes, then pixels
            // of 5.
            const int expected = i >= room ? 0xEE : i < 4 ? header[i] : 5;
            ASSERT_EQ(memory[i], expected) << "byte " << i;
        }
    }
}

TEST_F(SpritesTest, GrabAndOpaquePasteRoundTrip) {
    // Any 256 neighbouring bytes are all different, which exposes a shifted copy, and zeros occur
    // for the opaque paste to carry over.
    for (int i = 0; i < ScreenBytes; ++i) kit.layer(2)[i] = static_cast<std::uint8_t>(i * 7 % 256);
    Bytes buffer(Kit::spriteBytes(0, 0, 95, 71));
    kit.grabSprite(2, 200, 100, 295, 171, buffer);
    kit.putSpriteOpaque(1, 8, 8, buffer);
    for (int y = 0; y < 72; ++y) {
        for (int x = 0; x < 96; ++x) {
            ASSERT_EQ(kit.getPixel(1, 8 + x, 8 + y), kit.getPixel(2, 200 + x, 100 + y));
        }
    }
    // Counting starts after the header, whose bytes for 96 x 72 are 0, 3, 72, 0 and would add two
    // zeros.
    const auto zeros = std::count(buffer.begin() + 4, buffer.end(), 0);
    // The layer was all zero, so its zeros are the pixels outside the box plus those pasted from
    // the sprite.
    EXPECT_EQ(countColour(1, 0), ScreenBytes - 96 * 72 + zeros) << "nothing outside the paste";
}

// Colour 0 shows the layer through, except in the opaque paste; the mirrored paste reads each
// row from its right end.
TEST_F(SpritesTest, TransparencyAndMirroring) {
    // 1 2 3 over 9 0 9.
    const Bytes sprite =
        makeSprite(3, 2, [](int c, int r) { return r == 0 ? c + 1 : c == 1 ? 0 : 9; });
    // Reads back the three pixels of layer 1 that the sprite covers in the given row.
    auto row = [&](int y) {
        return Bytes{static_cast<std::uint8_t>(kit.getPixel(1, 10, y)),
                     static_cast<std::uint8_t>(kit.getPixel(1, 11, y)),
                     static_cast<std::uint8_t>(kit.getPixel(1, 12, y))};
    };
    kit.layer(1).fill(7);
    kit.putSprite(1, 10, 0, sprite);
    EXPECT_EQ(row(0), (Bytes{1, 2, 3}));
    EXPECT_EQ(row(1), (Bytes{9, 7, 9}));
    kit.layer(1).fill(7);
    kit.putSpriteOpaque(1, 10, 0, sprite);
    EXPECT_EQ(row(1), (Bytes{9, 0, 9}));
    kit.layer(1).fill(7);
    // A flip of 0 gives the same result as the plain paste.
    kit.putSpriteFlipped(1, 10, 0, sprite, 0);
    EXPECT_EQ(row(0), (Bytes{1, 2, 3}));
    // The layer is not refilled: the first row has no zeros and is overwritten completely, and the
    // second reads the same from both ends.
    kit.putSpriteFlipped(1, 10, 0, sprite, 1);
    EXPECT_EQ(row(0), (Bytes{3, 2, 1}));
    EXPECT_EQ(row(1), (Bytes{9, 7, 9}));
    // Mirrored, the sprite is 0 0 4, so the 3 and 2 of the previous paste show through and only
    // the last pixel changes.
    kit.putSpriteFlipped(1, 10, 0, makeSprite(3, 1, [](int c, int) { return c == 0 ? 4 : 0; }), -1);
    EXPECT_EQ(row(0), (Bytes{3, 2, 4})) << "any non-zero flip mirrors";
}

// Rows are pasted eight pixels at a time: every width, zeros in every place of a group, and
// colours with the high bit set or clear must all come out as pixel by pixel.
TEST_F(SpritesTest, TransparentPastesOfEveryWidthKeepTheBackgroundUnderEachZero) {
    // Nine values against groups of eight: the zeros move one place from each group to the next.
    // The background 33 is not among them, so it cannot be mistaken for a sprite pixel.
    const int colours[] = {0, 1, 127, 128, 255, 0, 0, 64, 200};
    // Up to three full groups, with every possible remainder.
    for (int width = 1; width <= 24; ++width) {
        const Bytes sprite = makeSprite(width, 2, [&](int c, int r) { return colours[(c + 4 * r + width) % 9]; });
        for (int flip = 0; flip <= 1; ++flip) {
            SCOPED_TRACE(testing::Message() << "width " << width << (flip ? ", mirrored" : ""));
            kit.layer(3).fill(33);
            kit.putSpriteFlipped(3, 50, 20, sprite, flip);
            int wrong = 0;
            for (int r = 0; r < 2; ++r) {
                // Goes one column beyond each side, where the background must be intact.
                for (int c = -1; c <= width; ++c) {
                    const bool inside = c >= 0 && c < width;
                    // A mirrored paste shows column width - 1 - c at place c: with width 10, the
                    // leftmost pixel comes from column 9.
                    const int colour = inside ? sprite[4 + r * width + (flip ? width - 1 - c : c)] : 0;
                    if (kit.getPixel(3, 50 + c, 20 + r) != (colour ? colour : 33)) ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0);
            // Background remains outside the two rows and under each zero, which also rules out
            // changes elsewhere in the layer.
            EXPECT_EQ(countColour(3, 33), ScreenBytes - 2 * width + static_cast<int>(std::count(sprite.begin() + 4, sprite.end(), 0)));
        }
    }
}

TEST_F(SpritesTest, DitheredPatternPicksPixelsByTheirLayerDiagonal) {
    const Bytes solid = solidSprite(8, 8, 6);
    // Bit (x + y) & 7 of the pattern decides whether a layer pixel is drawn. 85 has bits 0, 2, 4
    // and 6 set, so even sums are drawn: 3 + 5 = 8 gives bit 0 and the first pixel appears.
    kit.putSpriteDithered(4, 3, 5, solid, 85);
    for (int y = 5; y < 13; ++y) {
        for (int x = 3; x < 11; ++x) {
            EXPECT_EQ(kit.getPixel(4, x, y), (x + y) % 2 == 0 ? 6 : 0) << x << "," << y;
        }
    }
    EXPECT_EQ(countColour(4, 6), 32);

    kit.layer(4).fill(0);
    kit.putSpriteDithered(4, 0, 0, solid, 0x81);  // bits 0 and 7
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The sum wraps after 7, so (1, 7) uses bit 0 again and is drawn.
            const int bit = (x + y) & 7;
            EXPECT_EQ(kit.getPixel(4, x, y), bit == 0 || bit == 7 ? 6 : 0) << x << "," << y;
        }
    }

    kit.layer(4).fill(3);
    // Pattern 255 lets all pixels by, so only the transparent colour can hold them back.
    kit.putSpriteDithered(4, 0, 0, solidSprite(4, 4, 0), 255);
    EXPECT_EQ(countColour(4, 3), ScreenBytes) << "colour 0 stays transparent";
}

// The loading screen stamps a 64x16 word in a 6 x 13 grid: the sixth column starts at x = 320
// and the thirteenth row at y = 192.
TEST_F(SpritesTest, LoadingStampIsClippedAtTheRightAndBottom) {
    const Bytes stamp = solidSprite(64, 16, 8);
    // The first column past the right edge: nothing may appear, not even at the start of another
    // row.
    kit.putSpriteDithered(0, 320, 0, stamp, 85);
    EXPECT_EQ(countColour(0, 8), 0);
    kit.putSpriteDithered(0, 0, 192, stamp, 85);
    // Rows 192 to 199 fit, 8 of the stamp's 16, and half of their pixels are drawn.
    EXPECT_EQ(countColour(0, 8), 64 * 8 / 2);
    for (int row = 0; row <= 12; ++row) {
        for (int column = 0; column <= 5; ++column) {
            // The pattern follows layer positions, so neighbouring stamps join without a seam and
            // stamping a place again adds nothing.
            kit.putSpriteDithered(0, column * 64, row * 16, stamp, 85);
        }
    }
    EXPECT_EQ(countColour(0, 8), ScreenBytes / 2);
    // 319 + 199 is even and drawn; 318 + 199 is odd and left alone.
    EXPECT_EQ(kit.getPixel(0, 319, 199), 8);
    EXPECT_EQ(kit.getPixel(0, 318, 199), 0);
}

// Each paste at positions past every edge against a pixel-by-pixel model of what it should do.
TEST_F(SpritesTest, EveryPasteIsClippedAtEveryEdge) {
    // Zeros lie along diagonals, and the other colours reach at most 1 + 14 + 90 = 105, clear of
    // the background 200.
    const Bytes sprite =
        makeSprite(15, 7, [](int c, int r) { return (c + r) % 5 == 0 ? 0 : 1 + c + 15 * r; });
    auto source = [&](int c, int r) { return static_cast<int>(sprite[4 + 15 * r + c]); };
    enum class Kind { plain, opaque, flipped, dithered };
    struct Mode {
        Kind kind;
        const char* name;
    };
    const Mode modes[] = {{Kind::plain, "putSprite"},
                          {Kind::opaque, "putSpriteOpaque"},
                          {Kind::flipped, "putSpriteFlipped"},
                          {Kind::dithered, "putSpriteDithered"}};
    // Each edge is tried with part of the sprite showing, with one last row or column, and with
    // none: at x = -14 one column is left, at -15 none. The huge values would overflow or index
    // far away if clipping came too late.
    const int positions[][2] = {{100, 50},  {-7, 50},  {-14, 50},  {-15, 50},     {312, 50},
                                {319, 50},  {320, 50}, {100, -3},  {100, -6},     {100, -7},
                                {100, 196}, {100, 199}, {100, 200}, {-5, -4},     {310, 197},
                                {-40000, 0}, {0, 40000}, {1 << 30, 1 << 30}, {-(1 << 30), 5}};
    for (const Mode& mode : modes) {
        for (const auto& p : positions) {
            const int x = p[0], y = p[1];
            SCOPED_TRACE(testing::Message() << mode.name << " at " << x << "," << y);
            kit.layer(2).fill(200);
            switch (mode.kind) {
                case Kind::plain: kit.putSprite(2, x, y, sprite); break;
                case Kind::opaque: kit.putSpriteOpaque(2, x, y, sprite); break;
                case Kind::flipped: kit.putSpriteFlipped(2, x, y, sprite, 1); break;
                case Kind::dithered: kit.putSpriteDithered(2, x, y, sprite, 85); break;
            }
            // Mismatches are counted, so a bad paste gives one failure instead of one for each
            // pixel.
            int wrong = 0;
            for (int ly = 0; ly < ScreenHeight; ++ly) {
                for (int lx = 0; lx < ScreenWidth; ++lx) {
                    // The place within the sprite, worked out in 64 bits so that no int position
                    // can overflow it.
                    const long long c = 1LL * lx - x, r = 1LL * ly - y;
                    int expected = 200;
                    if (c >= 0 && c < 15 && r >= 0 && r < 7) {
                        // Mirroring applies to the whole sprite, before clipping: at x = -5 the
                        // layer's column 0 is place 5 and shows source column 9.
                        const int column = mode.kind == Kind::flipped ? 14 - static_cast<int>(c)
                                                                      : static_cast<int>(c);
                        const int colour = source(column, static_cast<int>(r));
                        // An opaque paste shows zeros too. The others skip them, and pattern 85
                        // also needs an even sum of layer coordinates.
                        const bool shown = mode.kind == Kind::opaque ||
                                           (colour != 0 && (mode.kind != Kind::dithered ||
                                                            (lx + ly) % 2 == 0));
                        if (shown) expected = colour;
                    }
                    if (kit.getPixel(2, lx, ly) != expected) ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// A header claiming more rows than the buffer holds: only the rows present are drawn.
TEST_F(SpritesTest, PastesReadNothingPastTheBuffer) {
    Bytes sprite = solidSprite(10, 3, 4);
    // Byte 2 is the low byte of the height.
    sprite[2] = 50;                   // claims 50 rows
    sprite.push_back(4);              // and a row cut short
    using Paste = std::function<void(Kit&, std::span<const std::uint8_t>)>;
    // One common signature lets the four pastes share the checks. Pattern 255 keeps the dithered
    // one from dropping pixels, so all four must draw the same 30.
    const Paste pastes[] = {
        [](Kit& k, std::span<const std::uint8_t> s) { k.putSprite(1, 0, 0, s); },
        [](Kit& k, std::span<const std::uint8_t> s) { k.putSpriteOpaque(1, 0, 0, s); },
        [](Kit& k, std::span<const std::uint8_t> s) { k.putSpriteFlipped(1, 0, 0, s, 1); },
        [](Kit& k, std::span<const std::uint8_t> s) { k.putSpriteDithered(1, 0, 0, s, 255); },
    };
    for (const Paste& paste : pastes) {
        kit.layer(1).fill(0);
        paste(kit, sprite);
        // Three full rows of ten. The single extra byte belongs to an unfinished fourth row and is
        // not drawn.
        EXPECT_EQ(countColour(1, 4), 30);
        for (int y = 0; y < 3; ++y) EXPECT_EQ(kit.getPixel(1, 9, y), 4);
        // This and the next paste must draw nothing, so the count stays at 30.
        paste(kit, std::span<const std::uint8_t>(sprite.data(), 3));  // not even a header
        paste(kit, Bytes{0, 0, 9, 0, 4, 4});                           // width 0
        EXPECT_EQ(countColour(1, 4), 30);
    }
}

TEST_F(SpritesTest, SpritesCollideOnlyWhenTheirBoxesOverlap) {
    const Bytes heli = solidSprite(15, 7, 1), goal = solidSprite(8, 16, 1);
    const Bytes shot = solidSprite(1, 1, 15);
    // A header with width 0 and no pixels.
    const Bytes empty = solidSprite(0, 7, 1);
    struct Case {
        int xa, ya;
        const Bytes* a;
        int xb, yb;
        const Bytes* b;
        int expected;
    };
    // Boxes cover their position up to position plus size minus one: the helicopter at 100 spans
    // 100 to 114, so a goal at 115 only touches it and one at 114 shares a column. The empty box
    // lies inside the helicopter's span, where comparing edges alone would report a hit.
    const Case cases[] = {
        {100, 50, &heli, 115, 45, &goal, 0},    // the goal just right of the helicopter: an edge
        {100, 50, &heli, 114, 45, &goal, -1},
        {100, 50, &heli, 92, 45, &goal, 0},     // and just left of it
        {100, 50, &heli, 93, 45, &goal, -1},
        {100, 50, &heli, 105, 57, &goal, 0},    // just below
        {100, 50, &heli, 105, 56, &goal, -1},
        {100, 50, &heli, 105, 34, &goal, 0},    // just above
        {100, 50, &heli, 105, 35, &goal, -1},
        {100, 50, &heli, 100, 50, &heli, -1},   // the same place
        {195, 96, &shot, 196, 96, &heli, 0},    // the shot cases: a target at px 200, py 100
        {196, 96, &shot, 196, 96, &heli, -1},
        {203, 99, &shot, 196, 96, &heli, -1},
        {210, 102, &shot, 196, 96, &heli, -1},
        {211, 99, &shot, 196, 96, &heli, 0},
        {200, 95, &shot, 196, 96, &heli, 0},
        {200, 103, &shot, 196, 96, &heli, 0},
        {102, 50, &empty, 100, 50, &heli, 0},   // an empty box touches nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xa << "," << c.ya << " vs " << c.xb << "," << c.yb);
        EXPECT_EQ(Kit::spritesCollide(c.xa, c.ya, *c.a, c.xb, c.yb, *c.b), c.expected);
        // Swapping the two sprites must not change the answer.
        EXPECT_EQ(Kit::spritesCollide(c.xb, c.yb, *c.b, c.xa, c.ya, *c.a), c.expected);
    }
}

}  // namespace
}  // namespace rvx
