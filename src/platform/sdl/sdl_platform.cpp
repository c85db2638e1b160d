#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/png_file.h"
#include "platform/sdl/set_one_scancodes.h"
#include "platform/sdl/terminal_echo.h"

namespace rvx {
namespace {

// A VGA text mode turns its blink every 16 retraces.
constexpr double BlinkPeriod = 32 / RetraceHz;
// Sleeps longer than this look at the window's events first.
constexpr double PumpBeforeSleep = 0.002;
// However long a wait is, the window answers at least this often.
constexpr double LongestUnpumpedSleep = 0.05;

bool hasBlinkingCells(const TextScreen& screen) {
    return std::any_of(screen.cells.begin(), screen.cells.end(),
                       [](const TextCell& cell) { return (cell.attribute & 0x80) != 0; });
}

ProgramEnd noDisplay(const std::string& reason) {
    return ProgramEnd{1, "rotorvex: no usable display (" + reason +
                             "); run with --headless to play without a window"};
}

// The largest 4:3 rectangle centred in the drawable area.
SDL_Rect aspectRectangle(int width, int height) {
    SDL_Rect rect{};
    if (width * 3 >= height * 4) {
        rect.h = height;
        rect.w = height * 4 / 3;
    } else {
        rect.w = width;
        rect.h = width * 3 / 4;
    }
    rect.x = (width - rect.w) / 2;
    rect.y = (height - rect.h) / 2;
    return rect;
}

// The smallest whole factor that makes `source` at least `target` long, within the texture limit.
int upscaleFactor(int source, int target, int maximumSize) {
    int factor = (target + source - 1) / source;
    if (maximumSize > 0) factor = std::min(factor, maximumSize / source);
    return std::max(factor, 1);
}

void copyRgbToArgb(const std::vector<std::uint8_t>& rgb, int width, int height, void* pixels,
                   int pitchBytes) {
    const std::uint8_t* in = rgb.data();
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                     y * pitchBytes);
        for (int x = 0; x < width; ++x, in += 3) {
            out[x] = 0xFF000000u | std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
        }
    }
}

SDL_Texture* createStreaming(SDL_Renderer* renderer, int width, int height) {
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture) {
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    }
    return texture;
}

}  // namespace

SdlPlatform::SdlPlatform(const SdlOptions& options) : options_(options) {
    if (options_.script) {
        script_.emplace(std::move(*options_.script));
        options_.script.reset();
        clockFromScript_ = options_.replay;
    }
    if (!options_.recordPath.empty()) {
        recorder_ = std::make_unique<Recorder>(options_.recordPath);
        if (!recorder_->ok()) {
            throw ProgramEnd{1, "rotorvex: cannot write the recording: " + options_.recordPath};
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) throw noDisplay(SDL_GetError());
    try {
        // Without a display SDL may settle for a driver that draws nowhere.
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string_view driverName = driver ? driver : "";
        if (driverName.empty() || driverName == "offscreen" || driverName == "dummy") {
            throw noDisplay("SDL could only start its \"" + std::string(driverName) + "\" video driver");
        }
        const int scale = std::max(options_.scale, 1);
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   ScreenWidth * scale, ScreenWidth * 3 / 4 * scale, flags);
        if (!window_) throw noDisplay(SDL_GetError());
        // No PRESENTVSYNC: the game keeps its own 70 Hz clock, which a 60 Hz vsync would fight.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) throw noDisplay(SDL_GetError());
        createTextures();
        SDL_ShowCursor(options_.fullscreen ? SDL_DISABLE : SDL_ENABLE);
        // Keys are read as scancodes; no input method should open over the game.
        SDL_StopTextInput();
        readRefreshRate();
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
        // Without pads (no device access, say) the keyboard still plays.
        gamepads_.start();
    } catch (...) {
        close();
        throw;
    }
}

SdlPlatform::~SdlPlatform() {
    close();
    // The last words stay readable after the window is gone.
    if (textPresented_ && isatty(STDOUT_FILENO)) {
        std::fputs(terminalTextOf(textScreen_).c_str(), stdout);
        std::fflush(stdout);
    }
}

void SdlPlatform::close() {
    gamepads_.stop();
    destroyTextures();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_Quit();
}

void SdlPlatform::createTextures() {
    game_ = {createStreaming(renderer_, ScreenWidth, ScreenHeight), ScreenWidth, ScreenHeight};
    text_ = {createStreaming(renderer_, TextPixelWidth, TextPixelHeight), TextPixelWidth,
             TextPixelHeight};
    if (!game_.streaming || !text_.streaming) throw noDisplay(SDL_GetError());
}

void SdlPlatform::destroyTextures() {
    for (SDL_Texture* texture : {game_.streaming, text_.streaming, upscaled_}) {
        if (texture) SDL_DestroyTexture(texture);
    }
    game_.streaming = text_.streaming = upscaled_ = nullptr;
    upscaledWidth_ = upscaledHeight_ = 0;
}

void SdlPlatform::readRefreshRate() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    const bool known = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0;
    minimumShowInterval_ = known && mode.refresh_rate > 0 ? 1.0 / mode.refresh_rate : 1.0 / 60;
}

void SdlPlatform::present(const std::uint8_t* layer0, const Palette& palette) {
    layer0_ = layer0;
    palette_ = &palette;
    showingText_ = false;
    pending_ = true;
    showPending(false);
}

void SdlPlatform::presentText(const TextScreen& screen) {
    textScreen_ = screen;
    textBlinks_ = hasBlinkingCells(screen);
    showingText_ = true;
    textPresented_ = true;
    pending_ = true;
    showPending(false);
}

void SdlPlatform::showPending(bool force) {
    if (!pending_) return;
    // Screens that wait for a key present the same picture every retrace: drawing it again
    // would only keep the graphics card busy.
    if (!windowStale_ && !pictureChanged()) {
        pending_ = false;
        return;
    }
    const double t = realNow();
    if (!force && t - lastShown_ < minimumShowInterval_) return;
    render();
    lastShown_ = t;
    pending_ = false;
}

bool SdlPlatform::pictureChanged() {
    if (!shownAnything_ || showingText_ != shownText_) return true;
    if (showingText_) {
        return std::memcmp(textScreen_.cells.data(), shownTextScreen_.cells.data(),
                           sizeof textScreen_.cells) != 0 ||
               (textBlinks_ && blinkOnAt(realNow()) != shownBlinkOn_);
    }
    return std::memcmp(layer0_, shownLayer_.data(), ScreenBytes) != 0 || *palette_ != shownPalette_;
}

void SdlPlatform::markWindowStale() {
    windowStale_ = true;
    pending_ = true;
}

void SdlPlatform::refreshWindow() {
    if (showingText_ && textBlinks_ && blinkOnAt(realNow()) != shownBlinkOn_) pending_ = true;
    showPending(false);
}

bool SdlPlatform::blinkOnAt(double t) const { return std::fmod(t, BlinkPeriod) < BlinkPeriod / 2; }

double SdlPlatform::nextBlinkTurnAfter(double t) const {
    const double half = BlinkPeriod / 2;
    return (std::floor(t / half) + 1) * half;
}

bool SdlPlatform::updatePicture(const Picture& picture) {
    if (!showingText_ && !layer0_) return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture.streaming, nullptr, &pixels, &pitch) != 0) return false;
    shownAnything_ = true;
    shownText_ = showingText_;
    if (showingText_) {
        shownTextScreen_ = textScreen_;
        static const FontRows noFont{};
        shownBlinkOn_ = blinkOnAt(realNow());
        const std::vector<std::uint8_t> rgb =
            renderTextScreen(textScreen_, options_.font ? *options_.font : noFont, shownBlinkOn_);
        copyRgbToArgb(rgb, TextPixelWidth, TextPixelHeight, pixels, pitch);
    } else {
        std::memcpy(shownLayer_.data(), layer0_, ScreenBytes);
        shownPalette_ = *palette_;
        converter_.convert(layer0_, *palette_, pixels, pitch);
    }
    SDL_UnlockTexture(picture.streaming);
    return true;
}

// The picture goes up by whole factors without filtering, so every source pixel stays a sharp
// block, and only the last step to the window's 4:3 rectangle is filtered: rows and columns of
// uneven height would otherwise show at window sizes that are no multiple of 320x240.
void SdlPlatform::render(RgbShot* scaledShot) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const Picture& picture = showingText_ ? text_ : game_;
    const SDL_Rect destination = aspectRectangle(width, height);
    if (destination.w > 0 && destination.h > 0 && updatePicture(picture)) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        const int upscaledWidth =
            picture.width * upscaleFactor(picture.width, destination.w, info.max_texture_width);
        const int upscaledHeight =
            picture.height * upscaleFactor(picture.height, destination.h, info.max_texture_height);
        if (upscaledWidth != upscaledWidth_ || upscaledHeight != upscaledHeight_) {
            if (upscaled_) SDL_DestroyTexture(upscaled_);
            upscaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, upscaledWidth, upscaledHeight);
            if (upscaled_) {
                SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
                SDL_SetTextureBlendMode(upscaled_, SDL_BLENDMODE_NONE);
            }
            upscaledWidth_ = upscaledWidth;
            upscaledHeight_ = upscaledHeight;
        }
        if (upscaled_ && SDL_SetRenderTarget(renderer_, upscaled_) == 0) {
            SDL_RenderCopy(renderer_, picture.streaming, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, upscaled_, nullptr, &destination);
        } else {
            // A renderer without render targets still shows the picture, unfiltered.
            SDL_RenderCopy(renderer_, picture.streaming, nullptr, &destination);
        }
        if (scaledShot) {
            // Read before the present, while the drawn picture is still in the back buffer.
            scaledShot->width = destination.w;
            scaledShot->height = destination.h;
            scaledShot->rgb.resize(static_cast<std::size_t>(destination.w) * destination.h * 3);
            if (SDL_RenderReadPixels(renderer_, &destination, SDL_PIXELFORMAT_RGB24, scaledShot->rgb.data(),
                                     destination.w * 3) != 0) {
                scaledShot->rgb.clear();
            }
        }
    }
    SDL_RenderPresent(renderer_);
    windowStale_ = false;
}

void SdlPlatform::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
    refreshWindow();
}

void SdlPlatform::handleEvent(const SDL_Event& event) {
    if (gamepads_.handle(event)) return;
    switch (event.type) {
        case SDL_QUIT: endByWindow();
        case SDL_KEYDOWN:
        case SDL_KEYUP: handleKey(event); break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: endByWindow();
                case SDL_WINDOWEVENT_EXPOSED:
                    markWindowStale();
                    showPending(true);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MOVED:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    readRefreshRate();
                    markWindowStale();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    stagedKeys_.releaseAll();
                    gamepads_.forgetHeld();
                    enterSwallowed_ = false;
                    break;
                default: break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET: markWindowStale(); break;
        case SDL_RENDER_DEVICE_RESET:
            destroyTextures();
            createTextures();
            markWindowStale();
            break;
        default: break;
    }
}

void SdlPlatform::handleKey(const SDL_Event& event) {
    const SDL_KeyboardEvent& key = event.key;
    const bool down = key.type == SDL_KEYDOWN;
    if (down && key.repeat) return;
    const SDL_Scancode scancode = key.keysym.scancode;
    // The window's own keys: the game never sees them.
    if (scancode == SDL_SCANCODE_F11) {
        if (down) toggleFullscreen();
        return;
    }
    if (scancode == SDL_SCANCODE_F12) {
        if (down) takeScreenshot();
        return;
    }
    const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
    if (enter && down && (key.keysym.mod & KMOD_ALT)) {
        toggleFullscreen();
        enterSwallowed_ = true;
        return;
    }
    if (enter && !down && enterSwallowed_) {
        enterSwallowed_ = false;
        return;
    }
    if (replaying()) return;
    stagedKeys_.change(setOneScancode(scancode), down);
}

// A window closed mid-pass ends a replay of it at the start of the next pass.
void SdlPlatform::endByWindow() {
    if (recorder_) recorder_->end(passIndex_ + 1);
    throw ProgramEnd{0, ""};
}

bool SdlPlatform::replaying() const { return options_.replay && script_ && !script_->ranOut(); }

void SdlPlatform::toggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
    readRefreshRate();
    markWindowStale();
}

void SdlPlatform::pass(Scene scene, KeyTable& keys) {
    ++passIndex_;
    passStartSeconds_ = retraceSeconds();
    clockReadThisPass_ = false;
    const bool keyboardHeard = !replaying();
    pumpEvents();
    if (keyboardHeard) stagedKeys_.applyTo(keys);
    ScriptPlayer::Outcome outcome = ScriptPlayer::Outcome::ranOut;
    if (script_) {
        const ShownScreen screen{layer0_, palette_, &textScreen_, showingText_};
        const auto setClock = [&](double seconds) {
            clockSeconds_ = seconds;
            clockSetAt_ = passStartSeconds_;
            clockFromScript_ = true;
            if (recorder_) {
                recorder_->pass(passIndex_, keys);
                recorder_->clock(seconds);
            }
        };
        outcome = script_->run(passIndex_, scene, keys, screen, setClock);
    }
    if (options_.computerKeys) options_.computerKeys(scene, keys);
    if (recorder_) recorder_->pass(passIndex_, keys);
    if (outcome == ScriptPlayer::Outcome::ended) throw ProgramEnd{0, ""};
}

double SdlPlatform::realNow() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double SdlPlatform::now() {
    lastNowGiven_ = realNow();
    return lastNowGiven_;
}

void SdlPlatform::sleepUntil(double t) {
    // The kit sleeps to the count-th retrace start after its reading of now(), so t - that reading
    // lies in (count - 1, count] retraces (the kit's floor allows 1e-6 of a retrace either way).
    const double retraces = std::ceil((t - lastNowGiven_) * RetraceHz - 1e-6);
    if (retraces >= 1) retraceTicks_ += static_cast<long>(retraces);
    for (;;) {
        refreshWindow();
        double current = realNow();
        if (current >= t) return;
        if (t - current > PumpBeforeSleep) {
            pumpEvents();
            current = realNow();
            if (current >= t) return;
        }
        double wake = std::min(t, current + LongestUnpumpedSleep);
        if (pending_) wake = std::min(wake, std::max(current, lastShown_ + minimumShowInterval_));
        if (showingText_ && textBlinks_) wake = std::min(wake, nextBlinkTurnAfter(current));
        std::this_thread::sleep_until(
            start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(wake)));
        if (wake >= t) {
            refreshWindow();
            return;
        }
    }
}

double SdlPlatform::realTimeOfDay() {
    using std::chrono::system_clock;
    const system_clock::time_point clock = system_clock::now();
    const std::time_t whole = system_clock::to_time_t(clock);
    std::tm local{};
    localtime_r(&whole, &local);
    double fraction =
        std::chrono::duration<double>(clock - system_clock::from_time_t(whole)).count();
    fraction = std::clamp(fraction, 0.0, 0.999999);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

// Readings are answered the way a headless run answers them, from a clock value set at the start
// of the pass and the retraces waited since. The first reading of a pass takes that value from
// the real clock and records it, so a replay sets the same value at the same pass and every
// reading of the run comes out the same to the last bit.
double SdlPlatform::timeOfDay() {
    if (!clockFromScript_ && passIndex_ >= 0 && !clockReadThisPass_) {
        double atPassStart = realTimeOfDay() - (retraceSeconds() - passStartSeconds_);
        if (atPassStart < 0) atPassStart += 86400.0;
        clockSeconds_ = atPassStart;
        clockSetAt_ = passStartSeconds_;
        clockReadThisPass_ = true;
        if (recorder_) recorder_->clock(atPassStart);
    }
    return std::fmod(clockSeconds_ + (retraceSeconds() - clockSetAt_), 86400.0);
}

void SdlPlatform::takeScreenshot() {
    if (!showingText_ && (!layer0_ || !palette_)) return;
    RgbShot screen;
    if (showingText_) {
        static const FontRows noFont{};
        screen = {TextPixelWidth, TextPixelHeight,
                  renderTextScreen(textScreen_, options_.font ? *options_.font : noFont, shownBlinkOn_)};
    } else {
        screen = {ScreenWidth, ScreenHeight, screenToRgb(layer0_, *palette_)};
    }
    RgbShot scaled;
    markWindowStale();
    render(&scaled);
    lastShown_ = realNow();
    pending_ = false;
    if (scaled.rgb.empty()) scaled = screen;  // a window that cannot be read back still gets its shot
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string error;
    const std::optional<ScreenshotPaths> paths =
        writeScreenshots(options_.screenshotFolder, local, screen, scaled, error);
    if (paths) {
        std::fprintf(stderr, "rotorvex: screenshot %s (and %s)\n", paths->screen.c_str(), paths->scaled.c_str());
    } else {
        std::fprintf(stderr, "rotorvex: no screenshot: %s\n", error.c_str());
    }
}

}  // namespace rvx
