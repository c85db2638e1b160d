// A platform for the checks: no display, no keys, a clock that stands still.
#pragma once

#include "platform/platform.h"

namespace rvx::fuzz {

class QuietPlatform : public Platform {
public:
    void present(const std::uint8_t*, const Palette&) override {}
    void presentText(const TextScreen&) override {}
    void pumpEvents() override {}
    double now() override { return 0; }
    void sleepUntil(double) override {}
    double timeOfDay() override { return 0; }
    void pass(Scene, KeyTable&) override {}
};

}  // namespace rvx::fuzz
