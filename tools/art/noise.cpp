// Hashes and gradient noise.
#include "art/noise.h"

#include <cmath>

namespace rvx::art {

// Produces repeatable pseudo-random values and the smooth and cellular noise built on them. All of
// it goes back to hash32, so equal arguments give equal results whatever the order of calls. Only
// Scatter carries state, which makes its results depend on how many draws came before. Changing a
// constant in the hash changes every picture painted with this noise.
std::uint32_t hash32(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Keeps the top 24 bits because a float holds 24 bits exactly. The largest result is therefore
// 16777215 / 16777216, still below 1, where a full 32-bit value could round up to 1.
float hashUnit(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return static_cast<float>(hash32(a, b, c) >> 8) * (1.0f / 16777216.0f);
}

namespace {

// The remainder of a negative number is negative or zero in C++, so it is lifted back into range:
// -1 with period 8 becomes 7. A period of 0 or less means no wrapping.
int wrapped(int i, int period) {
    if (period <= 0) {
        return i;
    }
    const int m = i % period;
    return m < 0 ? m + period : m;
}

// The hash picks a direction for the lattice point, and the result is that unit vector's dot
// product with the offset from the point.
float latticeGradient(int ix, int iy, float dx, float dy, std::uint32_t seed) {
    const float angle = hashUnit(static_cast<std::uint32_t>(ix), static_cast<std::uint32_t>(iy), seed) *
                        6.2831853f;
    return std::cos(angle) * dx + std::sin(angle) * dy;
}

// Runs from 0 to 1 with zero slope and curvature at both ends, so neighbouring cells join without
// a visible crease.
float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

}  // namespace

float gradientNoise(float x, float y, std::uint32_t seed, int periodX, int periodY) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    const float dx = x - fx;
    const float dy = y - fy;
    // Only the lattice indexes are wrapped. The offsets dx and dy stay as they were, so the last
    // cell blends into the gradients of the first.
    const int ax = wrapped(x0, periodX), bx = wrapped(x0 + 1, periodX);
    const int ay = wrapped(y0, periodY), by = wrapped(y0 + 1, periodY);
    const float n00 = latticeGradient(ax, ay, dx, dy, seed);
    const float n10 = latticeGradient(bx, ay, dx - 1, dy, seed);
    const float n01 = latticeGradient(ax, by, dx, dy - 1, seed);
    const float n11 = latticeGradient(bx, by, dx - 1, dy - 1, seed);
    const float u = fade(dx);
    const float v = fade(dy);
    const float top = n00 + (n10 - n00) * u;
    const float bottom = n01 + (n11 - n01) * u;
    // With unit gradients the blend peaks at about 0.707 in the middle of a cell, and the factor,
    // the square root of 2, stretches that to about 1.
    return (top + (bottom - top) * v) * 1.41421356f;
}

float fractalNoise(float x, float y, int octaves, float gain, std::uint32_t seed, int periodX,
                   int periodY) {
    float sum = 0;
    float amplitude = 1;
    float norm = 0;
    float scale = 1;
    for (int octave = 0; octave < octaves; ++octave) {
        // Doubling the scale doubles the cells across the picture, so the period must double too:
        // a period of 4 becomes 16 at octave 2.
        const int px = periodX > 0 ? periodX << octave : 0;
        const int py = periodY > 0 ? periodY << octave : 0;
        sum += amplitude * gradientNoise(x * scale, y * scale, seed + static_cast<std::uint32_t>(octave) * 101u, px, py);
        norm += amplitude;
        amplitude *= gain;
        scale *= 2;
    }
    // Dividing by the summed amplitudes, 1.75 for three octaves at gain 0.5, keeps the range
    // independent of the octave count, which must be at least 1.
    return sum / norm;
}

float Scatter::unit() {
    state_ = hash32(state_, 0x51ED27u);
    return static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f);
}

float Scatter::range(float low, float high) { return low + (high - low) * unit(); }

// n must be above zero. A draw of 0.75 with n = 5 gives 3.
int Scatter::below(int n) { return static_cast<int>(unit() * static_cast<float>(n)) % n; }

}  // namespace rvx::art

namespace rvx::art {

CellDistances cellNoise(float x, float y, std::uint32_t seed, int periodX, int periodY) {
    const int cx = static_cast<int>(std::floor(x));
    const int cy = static_cast<int>(std::floor(y));
    CellDistances result{1e9f, 1e9f, 0};
    // One ring of neighbours is not enough: a point two cells away can be as near as 1.1, while
    // the one in the home cell can be up to 1.27 away.
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const int ix = cx + dx;
            const int iy = cy + dy;
            const auto wx = static_cast<std::uint32_t>(wrapped(ix, periodX));
            const auto wy = static_cast<std::uint32_t>(wrapped(iy, periodY));
            // The hash uses the wrapped cell but the position the unwrapped one, so the pattern
            // repeats while distances across the seam stay right.
            const float px = static_cast<float>(ix) + 0.1f + 0.8f * hashUnit(wx, wy, seed);
            const float py = static_cast<float>(iy) + 0.1f + 0.8f * hashUnit(wx, wy, seed + 7777u);
            const float d = std::hypot(px - x, py - y);
            if (d < result.nearest) {
                result.second = result.nearest;
                result.nearest = d;
                result.nearestId = hash32(wx, wy, seed);
            } else if (d < result.second) {
                result.second = d;
            }
        }
    }
    return result;
}

}  // namespace rvx::art
