// The window backend: an SDL2 window showing the game 4:3, its keyboard and gamepads, F12
// screenshots, and the real clock, read so that a recording of the run replays exactly.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/recorder.h"
#include "platform/script_player.h"
#include "platform/sdl/argb_conversion.h"
#include "platform/sdl/gamepads.h"
#include "platform/sdl/key_staging.h"
#include "platform/sdl/screenshot_files.h"
#include "platform/text_render.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace rvx {

struct SdlOptions {
    bool fullscreen = false;
    int scale = 3;  // the window opens at this multiple of 320x240
    const FontRows* font = nullptr;  // for the text screen; without it only backgrounds show
    std::string recordPath;  // when set, the run is recorded as a replayable script
    // A script run in the window: its key changes, clock settings and captures, at real pace.
    std::optional<ScriptSetup> script;
    // The script is a replay: until it has run out the keyboard and the pads are not heard, and the
    // time of day is the recording's.
    bool replay = false;
    std::string screenshotFolder = "screenshots";  // where F12 writes
    std::string title = "Rotorvex 2";
    // Players the computer flies: at every pass, once the keyboard, the pads and the script have
    // changed the keys and before the recorder sees them, so that a recording holds the
    // computer's keys like anyone's.
    std::function<void(Scene, KeyTable&)> computerKeys;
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

    // Retraces the kit has waited so far, as seconds: the time a headless run of the same passes
    // would have reached.
    double retraceSeconds() const { return static_cast<double>(retraceTicks_) / RetraceHz; }

private:
    struct Picture {
        SDL_Texture* streaming = nullptr;  // the source picture, one texel per pixel
        int width = 0;
        int height = 0;
    };

    void createTextures();
    void destroyTextures();
    void handleEvent(const SDL_Event& event);
    void handleKey(const SDL_Event& event);
    [[noreturn]] void endByWindow();
    void toggleFullscreen();
    void takeScreenshot();
    bool replaying() const;
    double realNow() const;
    static double realTimeOfDay();
    void readRefreshRate();
    // Shows the newest picture if the host refresh allows it now; force ignores the refresh.
    void showPending(bool force);
    // The blink phase and a pending picture, both brought to the window when their time comes.
    void refreshWindow();
    bool pictureChanged();
    void markWindowStale();
    // Draws the window; with scaledShot, also reads back the 4:3 picture it drew.
    void render(RgbShot* scaledShot = nullptr);
    bool updatePicture(const Picture& picture);
    bool blinkOnAt(double t) const;
    double nextBlinkTurnAfter(double t) const;
    void close();

    SdlOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    Picture game_;
    Picture text_;
    SDL_Texture* upscaled_ = nullptr;  // integer nearest upscale, filtered linearly to the window
    int upscaledWidth_ = 0;
    int upscaledHeight_ = 0;

    const std::uint8_t* layer0_ = nullptr;
    const Palette* palette_ = nullptr;
    TextScreen textScreen_;  // a copy: it is echoed to the terminal after the game is gone
    bool showingText_ = false;
    bool textPresented_ = false;
    bool textBlinks_ = false;
    bool shownBlinkOn_ = true;
    ArgbConverter converter_;

    bool pending_ = false;  // a picture was presented but not shown yet
    bool windowStale_ = true;  // the window needs drawing again even if the picture is the same
    // What the window shows now: a picture presented again unchanged is not drawn again.
    bool shownAnything_ = false;
    bool shownText_ = false;
    std::array<std::uint8_t, ScreenBytes> shownLayer_{};
    Palette shownPalette_{};
    TextScreen shownTextScreen_;
    double minimumShowInterval_ = 1.0 / 60;
    double lastShown_ = -1e9;

    KeyStaging stagedKeys_;
    Gamepads gamepads_{stagedKeys_};
    bool enterSwallowed_ = false;  // Alt+Enter toggled fullscreen; its release is not a key change

    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::unique_ptr<Recorder> recorder_;
    std::optional<ScriptPlayer> script_;
    long passIndex_ = -1;

    // The time of day, kept as a headless run keeps it: a clock value set at the start of a pass
    // plus the retraces waited since. The first reading of each pass sets it from the real clock.
    long retraceTicks_ = 0;
    double lastNowGiven_ = 0;      // the kit reads now() just before each retrace wait
    double passStartSeconds_ = 0;  // retraceSeconds() at the start of the current pass
    double clockSeconds_ = 0;
    double clockSetAt_ = 0;
    bool clockReadThisPass_ = false;
    bool clockFromScript_ = false;  // a replay, or a script that set the clock
};

}  // namespace rvx
