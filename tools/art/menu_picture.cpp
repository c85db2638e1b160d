// The menu picture is a night over the canyon: a dark sky, faint stars, a low moon and two rows
// of mesas. Every menu text is drawn in the middle of the screen in bright or plain text colours,
// so the sky is kept dark and quiet there and the lit moon off to the side.
#include "art/menu_picture.h"

#include <cmath>

#include "art/canvas.h"
#include "art/noise.h"
#include "art/quantize.h"
#include "art/scenery.h"
#include "art/shapes.h"

namespace rvx::art {

namespace {

constexpr int Width = 320, Height = 200;
// The game shows the picture's colours 0-127 only.
constexpr int MenuColours = 128;

void paintMoon(RgbCanvas& canvas, float cx, float cy, float r) {
    Field disc(Width, Height);
    fillEllipse(disc, cx, cy, r, r);
    const Field halo = blurred(disc, 10);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            Rgb& pixel = canvas.at(x, y);
            pixel = pixel + Rgb{5, 4, 9} * halo.at(x, y);
            const float d = disc.at(x, y);
            if (d > 0) {
                const float u = (static_cast<float>(x) - cx) / r;
                const float v = (static_cast<float>(y) - cy) / r;
                // Lit from the left, with dusky seas.
                const float lit = std::clamp(0.55f - 0.45f * u - 0.15f * v, 0.0f, 1.0f);
                const float seas = fractalNoise(u * 2.2f + 3, v * 2.2f, 3, 0.5f, 303) * 0.5f + 0.5f;
                Rgb surface = mix(Rgb{11, 10, 17}, Rgb{27, 25, 33}, lit) * (0.8f + 0.25f * seas);
                pixel = mix(pixel, surface, d);
            }
        }
    }
}

void paintMesas(RgbCanvas& canvas, const std::vector<float>& skyline, Rgb rock, Rgb rim, float haze) {
    for (int x = 0; x < Width; ++x) {
        const float top = skyline[static_cast<std::size_t>(x)];
        for (int y = std::max(0, static_cast<int>(std::floor(top))); y < Height; ++y) {
            const float inside = std::clamp(static_cast<float>(y) + 1 - top, 0.0f, 1.0f);
            // A thin lit rim along the top, then the rock darkening downward out of the haze.
            const float depth = static_cast<float>(y) - top;
            Rgb colour = depth < 1.5f ? rim : mix(rock, rock * 0.6f, std::clamp(depth / 40, 0.0f, 1.0f));
            colour = mix(colour, Rgb{8, 5, 13}, haze * std::exp(-depth / 12));
            canvas.blend(x, y, colour, inside);
        }
    }
}

}  // namespace

IndexedImage makeMenuPicture() {
    RgbCanvas canvas(Width, Height);
    paintSkyGradient(canvas, {{0.0f, {1, 1, 5}},
                              {0.45f, {3, 2, 9}},
                              {0.72f, {7, 3, 13}},
                              {0.84f, {14, 5, 15}},
                              {1.0f, {18, 7, 14}}});
    // Faint veils of cloud across the sky.
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const float fx = static_cast<float>(x) / 90, fy = static_cast<float>(y) / 22;
            const float veil = std::max(0.0f, fractalNoise(fx, fy, 4, 0.5f, 404)) * 0.9f;
            canvas.at(x, y) = canvas.at(x, y) + Rgb{2.5f, 1.5f, 4.5f} * veil;
        }
    }
    // Faint stars everywhere; the few bright ones only beside the texts.
    paintStars(canvas, 110, 12, 165, 505);
    paintStars(canvas, 60, 30, 165, 515, [](int x, int y) { return x < 44 || x > 276 || y > 170; });
    paintMoon(canvas, 292, 34, 16);
    paintMesas(canvas, mesaSkyline(Width, 176, 10, 30, 606), {6, 3, 10}, {12, 6, 14}, 0.8f);
    paintMesas(canvas, mesaSkyline(Width, 196, 6, 22, 707), {2, 1, 4}, {7, 3, 9}, 0.2f);
    // Darker towards the corners, so the eye stays on the middle.
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const float dx = (static_cast<float>(x) - 160) / 160, dy = (static_cast<float>(y) - 100) / 100;
            canvas.at(x, y) = canvas.at(x, y) * (1 - 0.35f * std::min(1.0f, (dx * dx + dy * dy) * 0.5f));
        }
    }

    return quantizeCanvas(canvas, MenuColours, 0.6f);
}

}  // namespace rvx::art
