// Canvases, fields and the blur the pictures are painted with.
#include "art/canvas.h"

#include <cmath>

namespace rvx::art {

// Stores colours and single values row by row in flat vectors and converts between painting
// floats, 6-bit colours and the file palette. Plain access by at checks no bounds, so blend,
// sample and shifted each deal with points outside before using it. The blur and the shift build
// new fields and leave their source as it was. Converting to 6 bits clamps before rounding, which
// keeps each component within 0-63.
Colour6 toColour6(Rgb c) {
    const Rgb k = clamped(c);
    return {static_cast<std::uint8_t>(std::lround(k.r)), static_cast<std::uint8_t>(std::lround(k.g)),
            static_cast<std::uint8_t>(std::lround(k.b))};
}

RgbCanvas::RgbCanvas(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

void RgbCanvas::blend(int x, int y, Rgb colour, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) {
        return;
    }
    Rgb& pixel = at(x, y);
    // Coverage above 1 is cut so that the mix cannot overshoot the new colour; 0.25 of the way
    // from 0 to 40 gives 10.
    pixel = mix(pixel, colour, std::min(coverage, 1.0f));
}

Field::Field(int width, int height, float fill)
    : width_(width), height_(height), values_(static_cast<std::size_t>(width) * height, fill) {}

float Field::sample(int x, int y) const {
    return at(std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1));
}

namespace {

Field boxBlurPass(const Field& source, int radius, bool horizontal) {
    Field out(source.width(), source.height());
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    const int lines = horizontal ? source.height() : source.width();
    const int length = horizontal ? source.width() : source.height();
    for (int line = 0; line < lines; ++line) {
        auto value = [&](int i) {
            return horizontal ? source.sample(i, line) : source.sample(line, i);
        };
        float sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            sum += value(i);
        }
        for (int i = 0; i < length; ++i) {
            (horizontal ? out.at(i, line) : out.at(line, i)) = sum * scale;
            // Moves the window on to i + 1. Both indices can lie outside the line, where sample
            // repeats the edge value.
            sum += value(i + radius + 1) - value(i - radius);
        }
    }
    return out;
}

}  // namespace

Field blurred(const Field& field, int radius) {
    if (radius <= 0) {
        return field;
    }
    Field out = field;
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass reads a finished field and writes another, so blurred values never feed back
        // into their own pass.
        out = boxBlurPass(boxBlurPass(out, radius, true), radius, false);
    }
    return out;
}

// Positive offsets move the content right and down: with dx 2, column 5 takes column 3. Uncovered
// pixels stay 0, and what leaves the field is lost.
Field shifted(const Field& field, int dx, int dy) {
    Field out(field.width(), field.height());
    for (int y = 0; y < field.height(); ++y) {
        for (int x = 0; x < field.width(); ++x) {
            const int sx = x - dx;
            const int sy = y - dy;
            if (sx >= 0 && sy >= 0 && sx < field.width() && sy < field.height()) {
                out.at(x, y) = field.at(sx, sy);
            }
        }
    }
    return out;
}

// The largest component, 63, becomes 252 and still fits a byte. The index is not checked.
void setFileEntry(FilePalette& palette, int index, Colour6 colour) {
    const auto at = static_cast<std::size_t>(index) * 3;
    palette[at] = static_cast<std::uint8_t>(colour.r * 4);
    palette[at + 1] = static_cast<std::uint8_t>(colour.g * 4);
    palette[at + 2] = static_cast<std::uint8_t>(colour.b * 4);
}

// Dropping the two low bits undoes the times 4 exactly, and also brings any other byte into 0-63:
// 255 gives 63.
Colour6 fileEntry(const FilePalette& palette, int index) {
    const auto at = static_cast<std::size_t>(index) * 3;
    return {static_cast<std::uint8_t>(palette[at] >> 2), static_cast<std::uint8_t>(palette[at + 1] >> 2),
            static_cast<std::uint8_t>(palette[at + 2] >> 2)};
}

}  // namespace rvx::art
