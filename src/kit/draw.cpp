// Pixels, lines, boxes and the column scroll of the kit's layers.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "kit/kit.h"

namespace rvx {

namespace {

bool insideLayer(long long x, long long y) {
    return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight;
}

// The index in its layer of a pixel that insideLayer holds for: the lines walk in 64-bit
// coordinates, and the index of a pixel on the layer fits a size_t of any width.
std::size_t pixelIndex(long long x, long long y) {
    return static_cast<std::size_t>(y * ScreenWidth + x);
}

// Walks the Bresenham line from (x1, y1) to (x2, y2), both ends included, calling
// visit(step, steps, x, y) for each pixel; step counts along the longer axis from 0 to steps.
// The arithmetic is 64-bit so that any pair of int coordinates is safe.
template <typename Visit>
void walkLine(int x1, int y1, int x2, int y2, Visit visit) {
    long long x = x1, y = y1;
    const long long dx = std::llabs(static_cast<long long>(x2) - x1);
    const long long dy = std::llabs(static_cast<long long>(y2) - y1);
    const int sx = x2 >= x1 ? 1 : -1;
    const int sy = y2 >= y1 ? 1 : -1;
    const long long steps = std::max(dx, dy);
    // A line that stays on one side of the layer touches none of its pixels.
    if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 >= ScreenWidth && x2 >= ScreenWidth) ||
        (y1 >= ScreenHeight && y2 >= ScreenHeight)) {
        return;
    }
    if (dx >= dy) {
        long long error = 2 * dy - dx;
        for (long long step = 0; step <= steps; ++step) {
            visit(step, steps, x, y);
            if (error > 0) {
                y += sy;
                error -= 2 * dx;
            }
            error += 2 * dy;
            x += sx;
        }
    } else {
        long long error = 2 * dx - dy;
        for (long long step = 0; step <= steps; ++step) {
            visit(step, steps, x, y);
            if (error > 0) {
                x += sx;
                error -= 2 * dy;
            }
            error += 2 * dx;
            y += sy;
        }
    }
}

// width bytes of one colour from row on, width at least 1. The game's boxes are mostly narrow
// (view frame sides 1 pixel wide, energy bars 6, overview dots 1 or 2), where a call of memset
// per row costs more than the stores: two overlapping stores of a fixed size do it.
void fillRow(std::uint8_t* row, std::size_t width, std::uint8_t colour) {
    if (width >= 16) {
        std::memset(row, colour, width);
        return;
    }
    const std::uint64_t eight = colour * 0x0101010101010101ull;
    auto ends = [&](auto part) {
        std::memcpy(row, &part, sizeof part);
        std::memcpy(row + width - sizeof part, &part, sizeof part);
    };
    if (width >= 8) {
        ends(eight);
    } else if (width >= 4) {
        ends(static_cast<std::uint32_t>(eight));
    } else if (width >= 2) {
        ends(static_cast<std::uint16_t>(eight));
    } else {
        row[0] = colour;
    }
}

// floor(numerator / denominator) for a positive denominator.
long long floorDiv(long long numerator, long long denominator) {
    long long quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0) --quotient;
    return quotient;
}

}  // namespace

void Kit::setPixel(int n, int x, int y, int colour) {
    if (!insideLayer(x, y)) return;
    layer(n)[y * ScreenWidth + x] = static_cast<std::uint8_t>(colour);
}

int Kit::getPixel(int n, int x, int y) const {
    if (!insideLayer(x, y)) return 0;
    return layer(n)[y * ScreenWidth + x];
}

void Kit::drawLine(int n, int x1, int y1, int x2, int y2, int colour) {
    Layer& pixels = layer(n);
    const auto value = static_cast<std::uint8_t>(colour);
    walkLine(x1, y1, x2, y2, [&](long long, long long, long long x, long long y) {
        if (insideLayer(x, y)) pixels[pixelIndex(x, y)] = value;
    });
}

void Kit::drawGradientLine(int n, int x1, int y1, int x2, int y2, int colour1, int colour2) {
    Layer& pixels = layer(n);
    // The colour of step i is colour1 + round(span * i / steps), halves rounded up, kept as a
    // quotient and remainder of (2 * span * i + steps) by 2 * steps so that nothing overflows.
    const long long span = static_cast<long long>(colour2) - colour1;
    long long quotient = 0, remainder = 0, wholeStep = 0, partStep = 0, divisor = 1;
    walkLine(x1, y1, x2, y2, [&](long long step, long long steps, long long x, long long y) {
        if (step == 0) {
            divisor = 2 * std::max(steps, 1LL);
            remainder = steps;
            wholeStep = floorDiv(2 * span, divisor);
            partStep = 2 * span - wholeStep * divisor;
        } else {
            quotient += wholeStep;
            remainder += partStep;
            if (remainder >= divisor) {
                remainder -= divisor;
                ++quotient;
            }
        }
        if (insideLayer(x, y)) {
            pixels[pixelIndex(x, y)] = static_cast<std::uint8_t>(colour1 + quotient);
        }
    });
}

void Kit::fillBox(int n, int x1, int y1, int x2, int y2, int colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, ScreenWidth - 1);
    y2 = std::min(y2, ScreenHeight - 1);
    if (x1 > x2 || y1 > y2) return;
    Layer& pixels = layer(n);
    const auto width = static_cast<std::size_t>(x2 - x1 + 1);
    const auto value = static_cast<std::uint8_t>(colour);
    for (int y = y1; y <= y2; ++y) fillRow(pixels.data() + y * ScreenWidth + x1, width, value);
}

void Kit::drawBox(int n, int x1, int y1, int x2, int y2, int colour) {
    fillBox(n, x1, y1, x2, y1, colour);
    fillBox(n, x1, y2, x2, y2, colour);
    fillBox(n, x1, y1, x1, y2, colour);
    fillBox(n, x2, y1, x2, y2, colour);
}

// Rows outside the layer read as colour 0 and are never written, as if the layer lay in a
// larger black canvas. Any direction other than 0 moves down.
void Kit::scrollArea(int n, int x1, int y1, int x2, int y2, int direction) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int left = std::max(x1, 0);
    const int right = std::min(x2, ScreenWidth - 1);
    if (left > right || static_cast<long long>(y2) - y1 < 2) return;
    Layer& pixels = layer(n);
    const auto width = static_cast<std::size_t>(right - left + 1);
    auto copyRow = [&](int to, int from) {
        std::uint8_t* target = pixels.data() + to * ScreenWidth + left;
        if (from < 0 || from >= ScreenHeight) {
            std::memset(target, 0, width);
        } else {
            std::memcpy(target, pixels.data() + from * ScreenWidth + left, width);
        }
    };
    // Only the inner rows y1+1..y2-1 move, so the edge rows on the far side keep their pixels:
    // up leaves rows y2-1 and y2 as they were, down leaves rows y1 and y1+1.
    if (direction == 0) {
        const int last = std::min(y2 - 2, ScreenHeight - 1);
        for (int y = std::max(y1, 0); y <= last; ++y) copyRow(y, y + 1);
    } else {
        const int first = std::max(y1 + 2, 0);
        for (int y = std::min(y2, ScreenHeight - 1); y >= first; --y) copyRow(y, y - 1);
    }
}

}  // namespace rvx
