#include "platform/sdl/sdl_platform.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>

#include "platform/errors.h"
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
    window_->hearKeyboard(!replaying());
}

SdlPlatform::~SdlPlatform() {
    window_.reset();
    // The last words stay readable after the window is gone.
    if (textPresented_ && isatty(STDOUT_FILENO)) {
        std::fputs(terminalTextOf(textScreen_).c_str(), stdout);
        std::fflush(stdout);
    }
}

void SdlPlatform::present(const std::uint8_t* layer0, const Palette& palette) {
    layer0_ = layer0;
    palette_ = &palette;
    showingText_ = false;
    window_->frames().postPicture(layer0, palette, passIndex_, std::move(keysRead_));
    keysRead_.clear();
    window_->wake();
}

void SdlPlatform::presentText(const TextScreen& screen) {
    textScreen_ = screen;
    showingText_ = true;
    textPresented_ = true;
    window_->frames().postText(screen, passIndex_, std::move(keysRead_));
    keysRead_.clear();
    window_->wake();
}

void SdlPlatform::pumpEvents() {
    if (window_->closed()) endByWindow();
}

// A window closed mid-pass ends a replay of it at the start of the next pass.
void SdlPlatform::endByWindow() {
    if (recorder_) recorder_->end(passIndex_ + 1);
    throw ProgramEnd{0, ""};
}

bool SdlPlatform::replaying() const { return options_.replay && script_ && !script_->ranOut(); }

void SdlPlatform::pass(Scene scene, KeyTable& keys) {
    ++passIndex_;
    passStartSeconds_ = retraceSeconds();
    clockReadThisPass_ = false;
    const bool keyboardHeard = !replaying();
    window_->hearKeyboard(keyboardHeard);
    pumpEvents();
    if (keyboardHeard) stagedKeys_.applyTo(keys, &keysRead_);
    if (options_.passWatcher) options_.passWatcher(scene, passIndex_);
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
        pumpEvents();
        const double current = realNow();
        if (current >= t) return;
        const double wake = std::min(t, current + LongestUnwatchedSleep);
        std::this_thread::sleep_until(
            start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(wake)));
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

}  // namespace rvx
