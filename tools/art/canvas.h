// Pictures in the making: floating-point RGB canvases, 6-bit colours and indexed results.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "kit/image_codec.h"

namespace rvx::art {

// Components on the display's 6-bit scale, 0-63, kept in floating point while painting.
struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r / 63.0f, a.g * b.g / 63.0f, a.b * b.b / 63.0f}; }
inline Rgb mix(Rgb a, Rgb b, float t) { return a + (b - a) * t; }
inline float luminance(Rgb c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
inline Rgb clamped(Rgb c) {
    return {std::clamp(c.r, 0.0f, 63.0f), std::clamp(c.g, 0.0f, 63.0f), std::clamp(c.b, 0.0f, 63.0f)};
}

// A palette entry as the game holds it: three components 0-63.
struct Colour6 {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Colour6&) const = default;
};

inline Rgb toRgb(Colour6 c) { return {float(c.r), float(c.g), float(c.b)}; }
Colour6 toColour6(Rgb c);

class RgbCanvas {
public:
    RgbCanvas(int width, int height, Rgb fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb& at(int x, int y) { return pixels_[index(x, y)]; }
    const Rgb& at(int x, int y) const { return pixels_[index(x, y)]; }
    // Blends colour over the pixel by coverage 0-1; points outside are ignored.
    void blend(int x, int y, Rgb colour, float coverage);
    const std::vector<Rgb>& pixels() const { return pixels_; }

private:
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
    int width_, height_;
    std::vector<Rgb> pixels_;
};

// A single-channel field of the same shape: masks, heights, coverage.
class Field {
public:
    Field(int width, int height, float fill = 0);
    int width() const { return width_; }
    int height() const { return height_; }
    float& at(int x, int y) { return values_[static_cast<std::size_t>(y) * width_ + x]; }
    float at(int x, int y) const { return values_[static_cast<std::size_t>(y) * width_ + x]; }
    // Clamped to the edges.
    float sample(int x, int y) const;

private:
    int width_, height_;
    std::vector<float> values_;
};

// Box blur repeated three times, close to a Gaussian of that radius.
Field blurred(const Field& field, int radius);
Field shifted(const Field& field, int dx, int dy);

// The file palette holds 8-bit components: the game's 6-bit value times 4.
void setFileEntry(FilePalette& palette, int index, Colour6 colour);
Colour6 fileEntry(const FilePalette& palette, int index);

}  // namespace rvx::art
