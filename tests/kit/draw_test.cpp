// Pixels, lines, gradient lines, boxes and the column scroll, with clipping at every edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "kit/kit.h"
#include "support/null_platform.h"

namespace rvx {
namespace {

class DrawTest : public ::testing::Test {
protected:
    int countColour(int n, int colour) const {
        const Layer& pixels = kit.layer(n);
        return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour));
    }
    // Every pixel of layer n against a predicate of what it should hold.
    void expectLayer(int n, const std::function<int(int, int)>& expected) const {
        int wrong = 0;
        for (int y = 0; y < ScreenHeight; ++y) {
            for (int x = 0; x < ScreenWidth; ++x) {
                if (kit.getPixel(n, x, y) != expected(x, y) && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << kit.getPixel(n, x, y)
                                  << ", expected " << expected(x, y);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    NullPlatform platform;
    Kit kit{platform};
};

TEST_F(DrawTest, SetPixelWritesOnlyInsideAndGetPixelReadsZeroOutside) {
    struct Case {
        int x, y;
        bool inside;
    };
    const Case cases[] = {{0, 0, true},     {319, 199, true},   {319, 0, true},  {0, 199, true},
                          {-1, 5, false},   {320, 5, false},    {5, -1, false},  {5, 200, false},
                          {-1000, -1, false}, {100000, 100000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        kit.layer(3).fill(0);
        kit.setPixel(3, c.x, c.y, 9);
        EXPECT_EQ(countColour(3, 9), c.inside ? 1 : 0);
        EXPECT_EQ(kit.getPixel(3, c.x, c.y), c.inside ? 9 : 0);
    }
    kit.layer(4).fill(7);
    EXPECT_EQ(kit.getPixel(4, -1, 0), 0);
    EXPECT_EQ(kit.getPixel(4, 0, 200), 0);
    EXPECT_EQ(kit.getPixel(4, 319, 199), 7);
    EXPECT_EQ(countColour(3, 0), ScreenBytes) << "other layers stay untouched";
}

// Bresenham lines: both ends, one pixel per step along the longer axis, neighbours at most one
// apart on the shorter one; the same pixels whichever end comes first.
TEST_F(DrawTest, LinesInEveryDirectionAreUnbrokenAndIncludeBothEnds) {
    const int lines[][4] = {{10, 10, 50, 10},  {50, 10, 10, 10},  {20, 5, 20, 90},
                            {20, 90, 20, 5},   {0, 0, 99, 99},    {99, 0, 0, 99},
                            {30, 40, 200, 77}, {200, 77, 30, 40}, {60, 10, 71, 190},
                            {71, 190, 60, 10}, {7, 7, 7, 7}};
    for (const auto& l : lines) {
        SCOPED_TRACE(testing::Message() << l[0] << "," << l[1] << " - " << l[2] << "," << l[3]);
        kit.layer(1).fill(0);
        kit.drawLine(1, l[0], l[1], l[2], l[3], 5);
        const int dx = std::abs(l[2] - l[0]), dy = std::abs(l[3] - l[1]);
        EXPECT_EQ(countColour(1, 5), std::max(dx, dy) + 1);
        EXPECT_EQ(kit.getPixel(1, l[0], l[1]), 5);
        EXPECT_EQ(kit.getPixel(1, l[2], l[3]), 5);
        // Along the longer axis: exactly one pixel at each position, each a neighbour of the last.
        const bool alongX = dx >= dy;
        const int from = alongX ? std::min(l[0], l[2]) : std::min(l[1], l[3]);
        const int to = alongX ? std::max(l[0], l[2]) : std::max(l[1], l[3]);
        const int across = alongX ? ScreenHeight : ScreenWidth;
        int previous = -1;
        for (int major = from; major <= to; ++major) {
            int found = 0, minor = -1;
            for (int m = 0; m < across; ++m) {
                if (kit.getPixel(1, alongX ? major : m, alongX ? m : major) == 5) {
                    ++found;
                    minor = m;
                }
            }
            ASSERT_EQ(found, 1) << "at " << major;
            if (previous >= 0) {
                EXPECT_LE(std::abs(minor - previous), 1) << "at " << major;
            }
            previous = minor;
        }
    }
}

TEST_F(DrawTest, LinesAreClippedPixelByPixel) {
    struct Case {
        int x1, y1, x2, y2;
        int drawn;
        std::pair<int, int> firstInside, lastInside;
    };
    const Case cases[] = {
        {-10, 5, 10, 5, 11, {0, 5}, {10, 5}},          // left
        {300, 5, 340, 5, 20, {300, 5}, {319, 5}},      // right
        {5, -30, 5, 30, 31, {5, 0}, {5, 30}},          // top
        {5, 180, 5, 260, 20, {5, 180}, {5, 199}},      // bottom
        {-50, -50, 50, 50, 51, {0, 0}, {50, 50}},      // through the top-left corner
        {310, 190, 330, 210, 10, {310, 190}, {319, 199}},  // through the bottom-right corner
        {-5, 10, -1, 150, 0, {}, {}},                  // wholly outside, each side
        {320, 10, 400, 150, 0, {}, {}},
        {10, -9, 300, -1, 0, {}, {}},
        {10, 200, 300, 250, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        kit.layer(2).fill(0);
        kit.drawLine(2, c.x1, c.y1, c.x2, c.y2, 4);
        EXPECT_EQ(countColour(2, 4), c.drawn);
        if (c.drawn > 0) {
            EXPECT_EQ(kit.getPixel(2, c.firstInside.first, c.firstInside.second), 4);
            EXPECT_EQ(kit.getPixel(2, c.lastInside.first, c.lastInside.second), 4);
        }
    }
}

TEST_F(DrawTest, GradientLineRunsFromTheFirstColourToTheSecondMonotonically) {
    struct Case {
        int x1, x2, colour1, colour2;
    };
    // The credits line, the same reversed, a falling ramp, and one longer in colours than pixels.
    const Case cases[] = {{0, 319, 1, 255}, {319, 0, 1, 255}, {10, 200, 200, 10}, {40, 49, 0, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << " - " << c.x2);
        kit.layer(0).fill(0);
        kit.drawGradientLine(0, c.x1, 99, c.x2, 99, c.colour1, c.colour2);
        EXPECT_EQ(kit.getPixel(0, c.x1, 99), c.colour1);
        EXPECT_EQ(kit.getPixel(0, c.x2, 99), c.colour2);
        const int step = c.x2 > c.x1 ? 1 : -1;
        const int rising = c.colour2 > c.colour1 ? 1 : -1;
        const int steps = std::abs(c.x2 - c.x1);
        const int span = std::abs(c.colour2 - c.colour1);
        for (int x = c.x1; x != c.x2; x += step) {
            const int change = (kit.getPixel(0, x + step, 99) - kit.getPixel(0, x, 99)) * rising;
            EXPECT_GE(change, 0) << "at " << x;
            // Evenly spread: no jump larger than the colours per pixel allow.
            EXPECT_LE(change, (span + steps - 1) / steps) << "at " << x;
        }
    }
    // The credits line shows every colour from 1 to 255.
    kit.drawGradientLine(0, 0, 99, 319, 99, 1, 255);
    for (int colour = 1; colour <= 255; ++colour) {
        EXPECT_NE(std::find(kit.layer(0).begin() + 99 * 320, kit.layer(0).begin() + 100 * 320,
                            colour),
                  kit.layer(0).begin() + 100 * 320)
            << colour;
    }
}

// Step i of n takes colour1 + round((colour2 - colour1) x i / n), a half rounded up, on a rising
// ramp and on a falling one.
TEST_F(DrawTest, GradientLineRoundsHalvesUp) {
    struct Case {
        int x2, colour1, colour2;
        std::vector<int> colours;  // from x 0 to x2
    };
    const Case cases[] = {
        {2, 10, 11, {10, 11, 11}},       // 10.5
        {2, 11, 10, {11, 11, 10}},       // 10.5
        {4, 0, 2, {0, 1, 1, 2, 2}},      // 0.5 and 1.5
        {4, 2, 0, {2, 2, 1, 1, 0}},      // 1.5 and 0.5
        {3, 0, 1, {0, 0, 1, 1}},         // a third and two thirds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colour1 << " to " << c.colour2 << " over " << c.x2 + 1 << " pixels");
        kit.layer(0).fill(200);
        kit.drawGradientLine(0, 0, 50, c.x2, 50, c.colour1, c.colour2);
        std::vector<int> shown;
        for (int x = 0; x <= c.x2; ++x) shown.push_back(kit.getPixel(0, x, 50));
        EXPECT_EQ(shown, c.colours);
        EXPECT_EQ(kit.getPixel(0, c.x2 + 1, 50), 200);
    }
}

TEST_F(DrawTest, GradientLineKeepsItsColoursWhereItIsClipped) {
    kit.drawGradientLine(1, 219, 0, -100, 0, 255, 0);  // from the right end, 100 pixels cut away
    EXPECT_EQ(kit.getPixel(1, 219, 0), 255);
    EXPECT_EQ(kit.getPixel(1, 0, 0), 80);  // 255 x 100 / 319, rounded
    EXPECT_EQ(countColour(1, 0), ScreenBytes - 220);
    kit.drawGradientLine(1, 4, 4, 4, 4, 17, 90);  // a single pixel takes the first colour
    EXPECT_EQ(kit.getPixel(1, 4, 4), 17);
}

TEST_F(DrawTest, BoxesIncludeTheirCornersAndAreClippedAtEveryEdge) {
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {79, 97, 240, 198},  // the level overview
        {240, 198, 79, 97},  // corners the other way round
        {10, 80, 4, 20},     {5, 5, 5, 5},       {3, 9, 30, 9},  // mixed order, a pixel, a row
        {-5, 10, 20, 30},    {300, 10, 330, 30},  // past the left, past the right
        {10, -5, 20, 30},    {10, 190, 20, 230},  // past the top, past the bottom
        {-10, -10, 400, 300},                     // round the whole layer
        {-20, 10, -1, 30},   {320, 10, 330, 30}, {10, -9, 30, -1}, {10, 200, 30, 210},  // outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        const int left = std::min(c.x1, c.x2), right = std::max(c.x1, c.x2);
        const int top = std::min(c.y1, c.y2), bottom = std::max(c.y1, c.y2);
        auto inBox = [&](int x, int y) {
            return x >= left && x <= right && y >= top && y <= bottom;
        };
        kit.layer(6).fill(1);
        kit.fillBox(6, c.x1, c.y1, c.x2, c.y2, 7);
        expectLayer(6, [&](int x, int y) { return inBox(x, y) ? 7 : 1; });
        kit.layer(6).fill(1);
        kit.drawBox(6, c.x1, c.y1, c.x2, c.y2, 15);
        expectLayer(6, [&](int x, int y) {
            const bool edge = x == left || x == right || y == top || y == bottom;
            return inBox(x, y) && edge ? 15 : 1;
        });
    }
}

// Narrow rows are filled with a few stores of fixed size rather than memset: every width up to
// past that limit, at the left edge, inside, and ending at the right edge.
TEST_F(DrawTest, BoxesOfEveryNarrowWidthFillExactlyTheirColumns) {
    for (int width = 1; width <= 20; ++width) {
        for (int left : {0, 150, ScreenWidth - width}) {
            SCOPED_TRACE(testing::Message() << "width " << width << " from " << left);
            kit.layer(6).fill(1);
            kit.fillBox(6, left, 10, left + width - 1, 12, 200);
            expectLayer(6, [&](int x, int y) { return x >= left && x < left + width && y >= 10 && y <= 12 ? 200 : 1; });
        }
    }
}

// A column of distinct values, row y holding y + 1, scrolled as the screen effect does.
TEST_F(DrawTest, ScrollAreaMovesTheInnerRowsOfAFullColumn) {
    for (int y = 0; y < ScreenHeight; ++y) kit.setPixel(1, 42, y, y + 1);
    kit.scrollArea(1, 42, 0, 42, 199, 0);
    for (int y = 0; y <= 197; ++y) EXPECT_EQ(kit.getPixel(1, 42, y), y + 2) << y;
    EXPECT_EQ(kit.getPixel(1, 42, 198), 199) << "row 198 keeps its pixel";
    EXPECT_EQ(kit.getPixel(1, 42, 199), 200) << "row 199 keeps its pixel";

    for (int y = 0; y < ScreenHeight; ++y) kit.setPixel(1, 42, y, y + 1);
    kit.scrollArea(1, 42, 0, 42, 199, 1);
    EXPECT_EQ(kit.getPixel(1, 42, 0), 1) << "row 0 keeps its pixel";
    EXPECT_EQ(kit.getPixel(1, 42, 1), 2) << "row 1 keeps its pixel";
    for (int y = 2; y <= 199; ++y) EXPECT_EQ(kit.getPixel(1, 42, y), y) << y;

    EXPECT_EQ(countColour(1, 0), ScreenBytes - ScreenHeight) << "other columns untouched";
}

TEST_F(DrawTest, ScrollAreaMovesOnlyItsRectangleAndReadsZeroOutsideTheLayer) {
    struct Case {
        int x1, y1, x2, y2, direction;
    };
    const Case cases[] = {
        {10, 50, 12, 60, 0}, {10, 50, 12, 60, 1}, {12, 60, 10, 50, 0},  // corners either way
        {0, 20, 319, 22, 0}, {0, 20, 319, 22, 1},                       // one inner row
        {5, 20, 8, 21, 0},   {5, 20, 8, 21, 1},                         // no inner row
        {315, 10, 330, 40, 0}, {-5, 10, 3, 40, 1},                      // past the sides
        {5, 190, 5, 205, 0}, {5, -10, 5, 5, 1},                         // past the bottom, top
        {400, 10, 410, 40, 0},                                          // wholly outside
    };
    Layer original{};
    for (int i = 0; i < ScreenBytes; ++i) original[i] = static_cast<std::uint8_t>(1 + i % 251);
    auto old = [&](int x, int y) {
        return x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight ? 0 : original[y * 320 + x];
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2
                                        << " direction " << c.direction);
        kit.layer(5) = original;
        kit.scrollArea(5, c.x1, c.y1, c.x2, c.y2, c.direction);
        const int left = std::min(c.x1, c.x2), right = std::max(c.x1, c.x2);
        const int top = std::min(c.y1, c.y2), bottom = std::max(c.y1, c.y2);
        expectLayer(5, [&](int x, int y) -> int {
            if (x < left || x > right) return old(x, y);
            if (c.direction == 0 && y >= top && y <= bottom - 2) return old(x, y + 1);
            if (c.direction == 1 && y >= top + 2 && y <= bottom) return old(x, y - 1);
            return old(x, y);
        });
    }
}

}  // namespace
}  // namespace rvx
