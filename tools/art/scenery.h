// Pieces of scenery the title and menu pictures share: sky gradients, stars and mesa skylines.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "art/canvas.h"

namespace rvx::art {

struct GradientStop {
    float at;  // 0 top .. 1 bottom
    Rgb colour;
};

// Fills the canvas top to bottom through the stops.
void paintSkyGradient(RgbCanvas& canvas, const std::vector<GradientStop>& stops);

// A row of flat-topped mesas with steep sides: for every column, the top row of the rock.
std::vector<float> mesaSkyline(int width, float baseline, float minHeight, float maxHeight, std::uint32_t seed);

// Stars of random brightness up to maxBrightness, a few with a faint cross, above row bottom and
// where allowed says so.
void paintStars(RgbCanvas& canvas, int count, float maxBrightness, float bottom, std::uint32_t seed,
                const std::function<bool(int, int)>& allowed = {});

}  // namespace rvx::art
