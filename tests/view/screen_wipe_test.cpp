// The wipe between screens, step by step as the screen shows it.
#include "view/screen_wipe.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/null_platform.h"

namespace rvx {
namespace {

// Keeps every picture shown and the clock's time when it was shown.
class ShowingPlatform : public NullPlatform {
public:
    void present(const std::uint8_t* layer0, const Palette&) override {
        shown.emplace_back(layer0, layer0 + 320 * 200);
        times.push_back(now());
    }
    std::vector<std::vector<std::uint8_t>> shown;
    std::vector<double> times;
};

int pictureColour(int x, int y) { return 1 + (x + 3 * y) % 250; }

TEST(ScreenWipe, BlacksOutEveryEighthRowInEightStepsThenHoldsTwentyRetraces) {
    ShowingPlatform platform;
    Kit kit(platform);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) kit.setPixel(0, x, y, pictureColour(x, y));
    }
    kit.setPixel(1, 5, 5, 99);  // whatever layer 1 held is replaced by the screen's picture
    screenWipe(kit);

    // Steps 0-7 at once, then the same black screen after the wait.
    ASSERT_EQ(platform.shown.size(), 9u);
    for (int step = 0; step < 8; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(platform.times[step], 0.0);
        const std::vector<std::uint8_t>& screen = platform.shown[step];
        int wrong = 0;
        for (int y = 0; y < 200; ++y) {
            // Rows 0, 8, ..., 192 go first and rows 7, 15, ..., 199 last.
            const bool black = y % 8 <= step;
            for (int x = 0; x < 320; ++x) wrong += screen[y * 320 + x] != (black ? 0 : pictureColour(x, y));
        }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_EQ(platform.shown[8], std::vector<std::uint8_t>(320 * 200, 0));
    EXPECT_NEAR(platform.times[8], 20 / 70.086, 1e-6);
    for (int layer = 0; layer < 2; ++layer) {
        for (std::uint8_t p : kit.layer(layer)) ASSERT_EQ(p, 0) << "layer " << layer;
    }
}

}  // namespace
}  // namespace rvx
