// The platform interface: what a backend (a window, or a headless run) gives the kit.
#pragma once

#include <array>
#include <cstdint>

#include "platform/keys.h"
#include "platform/text_screen.h"

namespace rvx {

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;
constexpr int ScreenBytes = ScreenWidth * ScreenHeight;

// 256 entries of red, green, blue, each 0-63 (the VGA DAC's 6-bit components).
using Palette = std::array<std::uint8_t, 768>;

// The 70.086 Hz refresh of the 320x200 VGA mode: the game's only clock.
constexpr double RetraceHz = 70.086;

// A loop that reads keys begins each of its passes with one of these.
enum class Scene { title, menu, options, levels, play, help, credits, farewell, notice, keyTest, netWait };

const char* sceneName(Scene scene);

class Platform {
public:
    virtual ~Platform() = default;

    // Layer 0 (320x200 palette indexes) and the display palette. The pointers stay valid for the
    // whole run: a backend may keep them and read them again later.
    virtual void present(const std::uint8_t* layer0, const Palette& palette) = 0;
    // The 80x25 text screen that follows the graphics mode at the end of the program.
    virtual void presentText(const TextScreen& screen) = 0;
    // Keeps a window responsive during waits; a closed window ends the program (ProgramEnd).
    // Key changes reach the key table only in pass(), so a run is a function of what each pass
    // saw, and a recording replays exactly.
    virtual void pumpEvents() = 0;
    // Monotonic seconds.
    virtual double now() = 0;
    virtual void sleepUntil(double t) = 0;
    // Seconds since midnight.
    virtual double timeOfDay() = 0;
    // A loop that reads keys begins a pass: the backend brings the key table up to date (the
    // window from its events, a headless run from its script) and may take captures.
    virtual void pass(Scene scene, KeyTable& keys) = 0;
};

}  // namespace rvx
