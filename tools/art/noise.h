// Deterministic noise for the painted pictures: hashes, value noise and fractal sums that can wrap.
#pragma once

#include <cstdint>

namespace rvx::art {

std::uint32_t hash32(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0);
// Uniform in [0, 1).
float hashUnit(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0);

// Smooth gradient noise about -1..1 over a lattice of cells; with periods above 0 the lattice
// wraps after that many cells, so a picture painted with it repeats seamlessly.
float gradientNoise(float x, float y, std::uint32_t seed, int periodX = 0, int periodY = 0);

// Octaves of gradient noise, each twice as fine and gain times as strong; x and y are in cells
// of the first octave, whose periods double with every octave.
float fractalNoise(float x, float y, int octaves, float gain, std::uint32_t seed, int periodX = 0,
                   int periodY = 0);

// A small generator for scattering things.
class Scatter {
public:
    explicit Scatter(std::uint32_t seed) : state_(seed) {}
    float unit();                      // [0, 1)
    float range(float low, float high);
    int below(int n);

private:
    std::uint32_t state_;
};

}  // namespace rvx::art

namespace rvx::art {

// Distances to the nearest and second-nearest of a set of jittered points, one per lattice
// cell, over a lattice that wraps after periodX by periodY cells; x and y are in cells.
struct CellDistances {
    float nearest = 0;
    float second = 0;
    std::uint32_t nearestId = 0;  // the same for every point of one cell's region
};
CellDistances cellNoise(float x, float y, std::uint32_t seed, int periodX, int periodY);

}  // namespace rvx::art
