// The window and everything SDL does live on a thread of their own: the window's events, the
// pads, and the drawing of the game's newest picture. The game's thread only hands pictures over
// and reads the staged keys, so a slow display never costs the game a pass.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/audio_source.h"
#include "platform/sdl/argb_conversion.h"
#include "platform/sdl/frame_mailbox.h"
#include "platform/sdl/gamepads.h"
#include "platform/key_staging.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/show_pacer.h"
#include "platform/text_render.h"

union SDL_Event;
struct SDL_Window;

namespace rvx {

enum class RendererChoice { automatic, gpu, software };

struct WindowSetup {
    bool fullscreen = false;
    int scale = 0;  // 0: the largest multiple of 320x240 that fits the desktop
    std::string title;
    const FontRows* font = nullptr;
    std::string screenshotFolder;
    bool software = false;  // draw on the CPU into the window's surface, else through a texture
    std::string rendererNote;  // why that path, for the latency log's first line
    std::string latencyLogPath;
    std::chrono::steady_clock::time_point start;  // the clock's zero
    std::shared_ptr<AudioSource> audio;
    bool muted = false;
    std::function<void(bool muted)> soundToggled;  // F8's choice, to be kept
};

class WindowThread {
public:
    // Opens the window; throws ProgramEnd (exit code 1) when there is no display to open it on.
    WindowThread(const WindowSetup& setup, KeyStaging& keys);
    ~WindowThread();
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    FrameMailbox& frames() { return frames_; }
    // A frame was posted: the window's thread looks at it.
    void wake();
    // The player closed the window (or the program was asked to end).
    bool closed() const { return closed_; }
    // While a replay plays, the keyboard is not heard (pads still are).
    void hearKeyboard(bool heard) { keyboardHeard_ = heard; }

private:
    void run(std::promise<std::string>& started);
    void open();
    void loop();
    void close();
    void handleEvent(const SDL_Event& event);
    void handleKey(const SDL_Event& event);
    void toggleFullscreen();
    void coverDisplay(bool cover);
    void takeScreenshot();
    void openAudio();
    void toggleSound();
    void readRefreshRate();
    int msUntilWork() const;
    void showWhenDue();
    bool shownBlinks() const;  // the text screen shown has blinking cells
    bool blinkOnAt(double t) const;
    bool sameAsShown(const Frame& frame) const;
    void draw(RgbShot* shot = nullptr);
    void logKeys(const std::vector<KeyStamp>& keys, double shownAt);
    double now() const;

    WindowSetup setup_;
    KeyStaging& keys_;
    FrameMailbox frames_;
    std::atomic<bool> closed_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> wakePending_{false};
    std::atomic<bool> keyboardHeard_{true};
    std::uint32_t wakeEvent_ = 0;
    std::thread thread_;

    // Only the window's thread touches what follows.
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Presenter> presenter_;
    Gamepads gamepads_{keys_};
    bool windowManager_ = true;
    bool coversDisplay_ = false;  // fullscreen done by hand, where no window manager does it
    int windowedX_ = 0, windowedY_ = 0, windowedWidth_ = 0, windowedHeight_ = 0;
    bool enterSwallowed_ = false;  // Alt+Enter toggled fullscreen; its release is not a key change
    ShowPacer pacer_;
    double lastShown_ = -1e9;  // when the last picture went to the display
    bool stale_ = true;  // the window needs drawing again even if the picture is the same
    Frame shown_;
    Frame incoming_;
    bool shownBlinkOn_ = true;
    ArgbConverter converter_;
    ArgbPicture picture_;
    double presentDelay_ = 0;  // a test's stand-in for a slow display
    std::FILE* latencyLog_ = nullptr;
    std::uint32_t audioDevice_ = 0;  // 0: no sound device open
    bool muted_ = false;
};

}  // namespace rvx
