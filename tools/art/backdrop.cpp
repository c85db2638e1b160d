// The backdrop is a height field, layers of rock with waving borders and upright cracks, lit from
// the top left like the tiles and mapped onto the dark backdrop ramp with an ordered dither. All
// its noise wraps at the picture's edges and the dither's 4x4 pattern divides 320 and 200, so the
// picture repeats over the world without a seam.
#include "art/backdrop.h"

#include <array>
#include <cmath>
#include <vector>

#include "art/canvas.h"
#include "art/game_palette.h"
#include "art/noise.h"

namespace rvx::art {

namespace {

constexpr int Width = 320, Height = 200;
constexpr float Pi = 3.14159265f;

// Lattice cells of the coarsest noise: 320 / 8 by 200 / 5 pixels, so it wraps at the edges.
constexpr int CellsX = 8, CellsY = 5;

// Layers of sandstone, the rock face of a canyon: bands of uneven thickness whose borders wave,
// each band rounded like a worn ledge and split by upright cracks.
class Strata {
public:
    Strata() {
        Scatter scatter(77);
        std::vector<float> thickness;
        float total = 0;
        for (int i = 0; i < BandCount; ++i) {
            thickness.push_back(scatter.range(12, 34));
            total += thickness.back();
        }
        float top = 0;
        for (int i = 0; i < BandCount; ++i) {
            tops_[static_cast<std::size_t>(i)] = top;
            top += thickness[static_cast<std::size_t>(i)] * Height / total;
            tone_[static_cast<std::size_t>(i)] = scatter.range(-0.5f, 0.5f);
            for (float& crack : cracks_[static_cast<std::size_t>(i)]) {
                crack = scatter.range(0, Width);
            }
        }
        tops_[BandCount] = Height;
    }

    struct Place {
        int band;
        float t;  // 0 at the band's upper border, 1 at its lower one
    };

    Place placeOf(int x, int y) const {
        const float u = static_cast<float>(x) / Width * CellsX;
        const float v = static_cast<float>(y) / Height * 2;
        // The borders wave across, with noise that wraps both ways so that the repeat joins.
        const float wave = fractalNoise(u, v, 3, 0.55f, 5, CellsX, 2) * 7.0f;
        // Shifted so that no band border runs along the picture's edge, where the repeat joins.
        const float wy = std::fmod(static_cast<float>(y) + wave + Height + BandShift, static_cast<float>(Height));
        int band = 0;
        while (band + 1 < BandCount && wy >= tops_[static_cast<std::size_t>(band + 1)]) {
            ++band;
        }
        const float top = tops_[static_cast<std::size_t>(band)];
        const float bottom = tops_[static_cast<std::size_t>(band + 1)];
        return {band, std::clamp((wy - top) / (bottom - top), 0.0f, 1.0f)};
    }

    float heightAt(int x, int y) const {
        const Place place = placeOf(x, y);
        const auto band = static_cast<std::size_t>(place.band);
        // Worn ledges: a rounded bulge, steeper at the lower border where the next one overhangs.
        float h = std::sqrt(std::max(0.0f, std::sin(Pi * std::pow(place.t, 0.8f)))) * 1.2f;
        h += tone_[band] * 0.3f;
        // Upright cracks, each band with its own, a little crooked.
        const float u = static_cast<float>(x) / Width * CellsX;
        const float v = static_cast<float>(y) / Height * CellsY;
        const float crooked = static_cast<float>(x) + fractalNoise(u * 3, v * 3, 2, 0.5f, 41, CellsX * 3, CellsY * 3) * 4;
        float crack = 0;
        for (const float at : cracks_[band]) {
            float d = std::fabs(crooked - at);
            d = std::min(d, Width - d);
            crack = std::max(crack, std::exp(-d * d * 0.6f));
        }
        h -= crack * 0.7f;
        // Fine layers of sediment within the band, and the odd hollow worn out by the wind.
        h += std::sin(place.t * Pi * static_cast<float>(4 + place.band % 3 * 2)) * 0.06f;
        const CellDistances hollows = cellNoise(u * 3, v * 3, 63, CellsX * 3, CellsY * 3);
        if (hashUnit(hollows.nearestId) < 0.18f) {
            h -= std::max(0.0f, 1 - hollows.nearest / 0.28f) * 0.5f;
        }
        const float rough = fractalNoise(u * 4, v * 4, 4, 0.55f, 29, CellsX * 4, CellsY * 4);
        return h + rough * 0.12f;
    }

    float toneAt(int x, int y) const { return tone_[static_cast<std::size_t>(placeOf(x, y).band)]; }

private:
    static constexpr int BandCount = 9;
    static constexpr float BandShift = 11;
    static constexpr int CracksPerBand = 5;
    std::array<std::array<float, CracksPerBand>, BandCount> cracks_{};
    std::array<float, BandCount + 1> tops_{};
    std::array<float, BandCount> tone_{};
};

}  // namespace

IndexedImage makeBackdrop() {
    const Strata strata;
    Field height(Width + 1, Height + 1);
    for (int y = 0; y <= Height; ++y) {
        for (int x = 0; x <= Width; ++x) {
            height.at(x, y) = strata.heightAt(x % Width, y % Height);
        }
    }
    // The light comes from the top left; a slope facing it is bright.
    Field brightness(Width, Height);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const float h = height.at(x, y);
            const float slope = height.at(x + 1, y + 1) - h;
            const float u = static_cast<float>(x) / Width * CellsX;
            const float v = static_cast<float>(y) / Height * CellsY;
            const float depth = fractalNoise(u * 0.5f, v * 0.4f, 2, 0.5f, 51, CellsX / 2, 2);
            brightness.at(x, y) = 3.2f + h * 2.0f - slope * 14.0f + depth * 1.2f + strata.toneAt(x, y) * 0.8f;
        }
    }

    constexpr float Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const Ramp& backdrop = ramp("backdrop");
    IndexedImage image;
    image.width = Width;
    image.height = Height;
    image.pixels.resize(static_cast<std::size_t>(Width) * Height);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const float threshold = Bayer[y % 4][x % 4] / 16.0f;
            const float level = std::clamp(brightness.at(x, y), 0.0f, static_cast<float>(backdrop.count() - 1));
            const int shade = static_cast<int>(std::floor(level + threshold));
            image.pixels[static_cast<std::size_t>(y) * Width + x] = static_cast<std::uint8_t>(backdrop[shade]);
        }
    }
    const auto& colours = gameColours();
    for (int i = 0; i < 256; ++i) {
        setFileEntry(image.palette, i, colours[static_cast<std::size_t>(i)]);
    }
    return image;
}

}  // namespace rvx::art
