// The sine table of start-up against sines worked out by hand.
#include <gtest/gtest.h>

#include <array>

#include "frontend/sine_wave.h"

namespace rvx {
namespace {

TEST(SineTable, WholeDegreesOfTheGamesSlightlyLongDegree) {
    std::array<float, 361> table{};
    table.fill(9.0f);
    buildSineTable(table);
    struct Case {
        int degrees;
        float sine;
    };
    // sin 30 = 1/2, sin 45 = 1/sqrt 2, sin 90 = 1 and their mirrors.
    const Case cases[] = {{0, 0.0f},        {30, 0.5f},  {45, 0.70710678f}, {90, 1.0f},  {150, 0.5f},
                          {210, -0.5f},     {270, -1.0f}, {315, -0.70710678f}, {330, -0.5f}};
    for (const Case& c : cases) EXPECT_NEAR(table[c.degrees], c.sine, 2e-6) << c.degrees;
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_EQ(table[90], 1.0f);
    EXPECT_EQ(table[270], -1.0f);
    // The game's degree is 3.141593 / 180, a little more than a true one: 180 of them pass pi by
    // about 3.5e-7 and 360 of them pass 2 pi by about 7e-7, and the sines there are those small
    // amounts (a true degree, even in single precision, comes within 1e-7 of 0).
    EXPECT_GT(table[180], -5e-7f);
    EXPECT_LT(table[180], -2e-7f);
    EXPECT_GT(table[360], 4e-7f);
    EXPECT_LT(table[360], 9e-7f);
    for (int d = 1; d < 90; ++d) EXPECT_LT(table[d - 1], table[d]) << d;  // every entry written, rising
}

}  // namespace
}  // namespace rvx
