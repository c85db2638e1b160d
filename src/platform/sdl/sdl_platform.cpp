/*
 * Connects the game's passes to a window that lives on its own thread. pass() fills the key table
 * from the keys the window staged, present() and presentText() post a frame together with the
 * stamps of those keys and wake the window, and sleepUntil() waits while watching for a closed
 * window. now() and the window's thread both count seconds from start_, so their times can be
 * compared.
 */
#include "platform/sdl/sdl_platform.h"


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "platform/errors.h"
#include "platform/os.h"
#include "platform/sdl/terminal_echo.h"
#include "platform/sdl/video_start.h"

namespace rvx {
namespace {

// However long a wait is, a closed window is noticed at least this often.
constexpr double LongestUnwatchedSleep = 0.05;

// Which path draws the window, and a note of why for the latency log.
bool choosesSoftware(RendererChoice choice, std::string& note) {
    if (choice == RendererChoice::software) {
        note = " (asked for)";
        return true;
    }
    if (choice == RendererChoice::gpu) {
        note = " (asked for)";
        return false;
    }
    // Only the automatic choice pays for the probe. An answer of "opengl" with "llvmpipe" is noted
    // as (SDL renderer "opengl", OpenGL "llvmpipe") and takes the software path.
    const std::optional<RendererProbe> probe = probeRenderer();
    if (!probe) {
        note = " (no renderer answered)";
        return true;
    }
    note = " (SDL renderer \"" + probe->sdlName + "\"" +
           (probe->glRenderer.empty() ? "" : ", OpenGL \"" + probe->glRenderer + "\"") + ")";
    return drawsInSoftware(*probe);
}

}  // namespace

SdlPlatform::SdlPlatform(const SdlOptions& options) : options_(options), passes_(options.live) {
    options_.live = {};
    WindowSetup setup;
    setup.fullscreen = options_.fullscreen;
    setup.scale = options_.scale;
    setup.title = options_.title;
    setup.font = options_.font;
    setup.screenshotFolder = options_.screenshotFolder;
    // The probe forks, so it goes before the window's thread starts.
    setup.software = choosesSoftware(options_.renderer, setup.rendererNote);
    setup.latencyLogPath = options_.latencyLogPath;
    setup.start = start_;
    setup.audio = options_.audio;
    setup.muted = options_.muted;
    setup.soundToggled = options_.soundToggled;
    window_ = std::make_unique<WindowThread>(setup, stagedKeys_);
    window_->hearKeyboard(!passes_.replaying());
}

SdlPlatform::~SdlPlatform() {
    window_.reset();
    // The last words stay readable after the window is gone.
    if (textPresented_ && os::outputIsTerminal()) {
        std::fputs(terminalTextOf(textScreen_).c_str(), stdout);
        std::fflush(stdout);
    }
}

void SdlPlatform::present(const std::uint8_t* layer0, const Palette& palette) {
    // Only the addresses are kept, and pass() hands them on later, so the layer and the palette
    // must stay alive after this returns.
    layer0_ = layer0;
    palette_ = &palette;
    showingText_ = false;
    window_->frames().postPicture(layer0, palette, passes_.passIndex(), std::move(keysRead_));
    // A moved-from vector may still hold elements; clearing it keeps these keys from going out
    // with the next frame too.
    keysRead_.clear();
    window_->wake();
}

void SdlPlatform::presentText(const TextScreen& screen) {
    textScreen_ = screen;
    showingText_ = true;
    textPresented_ = true;
    window_->frames().postText(screen, passes_.passIndex(), std::move(keysRead_));
    keysRead_.clear();
    window_->wake();
}

void SdlPlatform::pumpEvents() {
    if (window_->closed()) endByWindow();
}

// A window closed mid-pass ends a replay of it at the start of the next pass.
void SdlPlatform::endByWindow() { passes_.endByPlayer(); }

void SdlPlatform::pass(Scene scene, KeyTable& keys) {
    passes_.begin();
    // One answer serves both the window and the staged keys, so during a replay the player's keys
    // are not applied.
    const bool keyboardHeard = !passes_.replaying();
    window_->hearKeyboard(keyboardHeard);
    pumpEvents();
    if (keyboardHeard) stagedKeys_.applyTo(keys, &keysRead_);
    passes_.finish(scene, keys, ShownScreen{layer0_, palette_, &textScreen_, showingText_});
}

double SdlPlatform::realNow() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double SdlPlatform::now() {
    // The value given out is also reported to passes_; the polling in sleepUntil() uses realNow()
    // and is not.
    const double t = realNow();
    passes_.nowGiven(t);
    return t;
}

void SdlPlatform::sleepUntil(double t) {
    passes_.sleeping(t);
    for (;;) {
        pumpEvents();
        const double current = realNow();
        if (current >= t) return;
        // With t 0.12 s away, the thread wakes after about 0.05, 0.10 and 0.12 s and looks for a
        // closed window each time.
        const double wake = std::min(t, current + LongestUnwatchedSleep);
        std::this_thread::sleep_until(
            start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(wake)));
    }
}

double SdlPlatform::timeOfDay() { return passes_.timeOfDay(); }

}  // namespace rvx
