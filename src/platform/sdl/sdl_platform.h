// The window backend: an SDL2 window showing the game 4:3, its keyboard and gamepads, F12
// screenshots, and the real clock, read so that a recording of the run replays exactly. The
// window itself runs on a thread of its own (window_thread.h); this side keeps the game's passes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_source.h"
#include "platform/platform.h"
#include "platform/key_staging.h"
#include "platform/live_passes.h"
#include "platform/script_player.h"
#include "platform/sdl/window_thread.h"
#include "platform/text_render.h"

namespace rvx {

struct SdlOptions {
    bool fullscreen = false;
    int scale = 0;  // the window opens at this multiple of 320x240; 0: the largest that fits
    // How the window draws: automatic takes the software path where the renderer would only
    // emulate a graphics card.
    RendererChoice renderer = RendererChoice::automatic;
    std::string latencyLogPath;  // when set, each key change's way to the screen is logged there
    // The sound the window plays, if any; F8 turns it on and off and tells soundToggled.
    std::shared_ptr<AudioSource> audio;
    bool muted = false;
    std::function<void(bool muted)> soundToggled;
    const FontRows* font = nullptr;  // for the text screen; without it only backgrounds show
    std::string screenshotFolder = "screenshots";  // where F12 writes
    std::string title = "Rotorvex 2";
    // A recording, a script or replay beside the players, the computer's keys (after the keyboard,
    // the pads and the script), the sound's pass watcher.
    LiveOptions live;
};

class SdlPlatform : public Platform {
public:
    // Throws ProgramEnd (exit code 1) when there is no display to open a window on.
    explicit SdlPlatform(const SdlOptions& options);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    void present(const std::uint8_t* layer0, const Palette& palette) override;
    void presentText(const TextScreen& screen) override;
    void pumpEvents() override;
    double now() override;
    void sleepUntil(double t) override;
    double timeOfDay() override;
    void pass(Scene scene, KeyTable& keys) override;

private:
    [[noreturn]] void endByWindow();
    double realNow() const;

    SdlOptions options_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    KeyStaging stagedKeys_{[this] { return realNow(); }};
    std::vector<KeyStamp> keysRead_;  // read by this pass, not handed over with a frame yet
    std::unique_ptr<WindowThread> window_;

    const std::uint8_t* layer0_ = nullptr;
    const Palette* palette_ = nullptr;
    TextScreen textScreen_;  // a copy: it is echoed to the terminal after the game is gone
    bool showingText_ = false;
    bool textPresented_ = false;

    LivePasses passes_;
};

}  // namespace rvx
