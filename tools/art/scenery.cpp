// Skies, stars and mesas.
#include "art/scenery.h"

#include <algorithm>
#include <cmath>

#include "art/noise.h"

namespace rvx::art {

// Skies, rock outlines and stars, each worked out row by row, column by column or star by star.
// The skyline comes back as one height per column for the caller to fill, while the gradient and
// the stars go straight onto the canvas. Smaller y is higher up. Skyline and stars draw from a
// Scatter started with the caller's seed, so adding or reordering draws changes the whole picture.
// The gradient needs at least one stop, stops in rising order and a canvas of two or more rows.
void paintSkyGradient(RgbCanvas& canvas, const std::vector<GradientStop>& stops) {
    for (int y = 0; y < canvas.height(); ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(canvas.height() - 1);
        Rgb colour = stops.front().colour;
        for (std::size_t i = 1; i < stops.size(); ++i) {
            if (t <= stops[i].at) {
                const float span = stops[i].at - stops[i - 1].at;
                // Rows above the first stop give a negative f, which the clamp turns into the
                // first colour.
                const float f = span > 0 ? (t - stops[i - 1].at) / span : 1;
                colour = mix(stops[i - 1].colour, stops[i].colour, std::clamp(f, 0.0f, 1.0f));
                break;
            }
            // Kept when no later stop is reached, so rows below the last stop hold its colour.
            colour = stops[i].colour;
        }
        for (int x = 0; x < canvas.width(); ++x) {
            canvas.at(x, y) = colour;
        }
    }
}

std::vector<float> mesaSkyline(int width, float baseline, float minHeight, float maxHeight, std::uint32_t seed) {
    Scatter scatter(seed);
    std::vector<float> top(static_cast<std::size_t>(width), baseline);
    float x = -20;
    while (x < static_cast<float>(width) + 20) {
        const float plateau = scatter.range(16, 64);
        const float side = scatter.range(6, 15);
        const float height = scatter.unit() < 0.3f ? scatter.range(0, minHeight) : scatter.range(minHeight, maxHeight);
        // Some mesas carry a smaller tier on top.
        const bool tiered = scatter.unit() < 0.4f && plateau > 30;
        const float tierStart = x + side + scatter.range(4, plateau * 0.4f);
        const float tierWidth = scatter.range(8, plateau * 0.5f);
        const float tierHeight = scatter.range(3, 8);
        const float gap = scatter.range(0, 26);
        for (int column = std::max(0, static_cast<int>(x)); column < width; ++column) {
            const float cx = static_cast<float>(column);
            if (cx > x + plateau + 2 * side) {
                break;
            }
            // Steep sides rising to a flat top, with a crumbling edge.
            float rise = 1;
            if (cx < x + side) {
                rise = (cx - x) / side;
            } else if (cx > x + side + plateau) {
                rise = (x + 2 * side + plateau - cx) / side;
            }
            rise = std::clamp(rise, 0.0f, 1.0f);
            // A gentle slope of fallen rock at the foot, then the cliff.
            rise = rise < 0.55f ? rise / 0.55f * 0.3f : 0.3f + (rise - 0.55f) / 0.45f * 0.7f;
            float y = baseline - height * rise;
            if (tiered && cx >= tierStart && cx <= tierStart + tierWidth) {
                y -= tierHeight;
            }
            // Scaled by rise, so the crumbling fades out toward the foot.
            y += gradientNoise(cx * 0.35f, static_cast<float>(seed % 97), seed) * 1.2f * rise;
            float& t = top[static_cast<std::size_t>(column)];
            t = std::min(t, y);
        }
        x += plateau + 2 * side + gap;
    }
    return top;
}

void paintStars(RgbCanvas& canvas, int count, float maxBrightness, float bottom, std::uint32_t seed,
                const std::function<bool(int, int)>& allowed) {
    Scatter scatter(seed);
    for (int i = 0; i < count; ++i) {
        const int x = scatter.below(canvas.width());
        const int y = scatter.below(std::max(1, static_cast<int>(bottom)));
        // Most stars are faint; a few bright ones.
        const float b = maxBrightness * std::pow(scatter.unit(), 2.5f) * (1 - static_cast<float>(y) / bottom * 0.6f);
        if (allowed && !allowed(x, y)) {
            continue;
        }
        const Rgb colour{b * 0.9f, b * 0.9f, b};
        const Rgb base = canvas.at(x, y);
        canvas.at(x, y) = clamped(base + colour);
        // The fade toward bottom limits crosses to the upper two thirds of the star area.
        if (b > maxBrightness * 0.6f) {
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                if (x + dx >= 0 && x + dx < canvas.width() && y + dy >= 0 && y + dy < canvas.height()) {
                    canvas.at(x + dx, y + dy) = clamped(canvas.at(x + dx, y + dy) + colour * 0.3f);
                }
            }
        }
    }
}

}  // namespace rvx::art
