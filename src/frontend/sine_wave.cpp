#include "frontend/sine_wave.h"

namespace rvx {

void buildSineTable(std::array<float, 361>& table) {
    // The factor is the single-precision value of 3.141593 / 180, as the tables always had it.
    const float degree = 0.017453294f;
    for (int d = 0; d <= 360; ++d) {
        float angle = static_cast<float>(d) * degree;
        table[d] = static_cast<float>(std::sin(static_cast<double>(angle)));
    }
}

}  // namespace rvx
