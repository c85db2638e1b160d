// Turning painted RGB canvases into palette pictures: choosing colours and mapping pixels to them.
#pragma once

#include <cstdint>
#include <vector>

#include "art/canvas.h"

namespace rvx::art {

// count colours that represent the pixels well: median cut, then a few rounds of k-means.
std::vector<Colour6> choosePalette(const std::vector<Rgb>& pixels, int count);

struct PaletteChoice {
    int index;      // the palette index written into the picture
    Colour6 colour;
};

// Every pixel mapped to the nearest of the choices. diffusion 0 maps each pixel on its own;
// up to 1 spreads the error to the neighbours (Floyd-Steinberg, serpentine) for smoother ramps.
std::vector<std::uint8_t> mapToPalette(const RgbCanvas& canvas, const std::vector<PaletteChoice>& choices,
                                       float diffusion);

// The whole canvas as a palette picture of at most `count` colours chosen for it, entry i of the
// palette being the i-th colour chosen.
IndexedImage quantizeCanvas(const RgbCanvas& canvas, int count, float diffusion);

}  // namespace rvx::art
