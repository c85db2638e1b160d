// The window backend: an SDL2 window showing the game 4:3, its keyboard, and the real clock.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/recorder.h"
#include "platform/sdl/argb_conversion.h"
#include "platform/sdl/key_staging.h"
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
    struct Picture {
        SDL_Texture* streaming = nullptr;  // the source picture, one texel per pixel
        int width = 0;
        int height = 0;
    };

    void createTextures();
    void destroyTextures();
    void handleEvent(const SDL_Event& event);
    void handleKey(const SDL_Event& event);
    void toggleFullscreen();
    void readRefreshRate();
    // Shows the newest picture if the host refresh allows it now; force ignores the refresh.
    void showPending(bool force);
    // The blink phase and a pending picture, both brought to the window when their time comes.
    void refreshWindow();
    bool pictureChanged();
    void markWindowStale();
    void render();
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
    bool enterSwallowed_ = false;  // Alt+Enter toggled fullscreen; its release is not a key change

    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::unique_ptr<Recorder> recorder_;
    long passIndex_ = 0;
};

}  // namespace rvx
