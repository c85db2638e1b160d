// The bobbing of the menu items and the backdrop helicopters: a row on a sine wave of 40 pixels.
#pragma once

#include <array>
#include <cmath>

namespace rvx {

// Sines of the whole degrees 0 to 360, in single precision, for the table start-up fills.
void buildSineTable(std::array<float, 361>& table);

// base + 40 x sine, worked in single precision as the sine table is, rounded halves to even.
inline int waveRow(int base, float sine) {
    return static_cast<int>(std::nearbyint(static_cast<float>(base) + 40.0f * sine));
}

}  // namespace rvx
