// A do-nothing Platform for tests: no display, no keys, and a clock that moves only when slept.
#pragma once

#include "platform/platform.h"

namespace rvx {

class NullPlatform : public Platform {
public:
    void present(const std::uint8_t*, const Palette&) override {}
    void presentText(const TextScreen&) override {}
    void pumpEvents() override {}
    double now() override { return clock_; }
    void sleepUntil(double t) override {
        if (t > clock_) clock_ = t;
    }
    double timeOfDay() override { return 0; }
    void pass(Scene, KeyTable&) override {}

private:
    double clock_ = 0;
};

}  // namespace rvx
