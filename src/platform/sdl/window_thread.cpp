/*
 * Runs the SDL window on a thread of its own, from opening to closing. The constructor waits until
 * open() has succeeded or failed; after that loop() sleeps until an event arrives or a picture is
 * due. Keys pass through handleKey() into the staging shared with the game. Frames come the other
 * way: showWhenDue() takes the newest, compares it with shown_, and has draw() convert it and give
 * it to the presenter at the pace of the display.
 */
#include "platform/sdl/window_thread.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/errors.h"
#include "platform/os.h"
#include "platform/png_file.h"
#include "platform/sdl/set_one_scancodes.h"
#include "platform/sdl/video_start.h"
#include "platform/sdl/window_manager.h"
#include "platform/sdl/window_size.h"

namespace rvx {
namespace {

// With nothing to draw, the thread still looks up this often (the events wake it sooner).
constexpr int IdleWaitMs = 250;

ProgramEnd noDisplay(const std::string& reason) {
    return ProgramEnd{1, "rotorvex: no usable display (" + reason +
                             "); run with --headless to play without a window"};
}

void rgbToArgb(const std::vector<std::uint8_t>& rgb, ArgbPicture& picture) {
    // Three bytes make one opaque pixel: 0x12, 0x34, 0x56 become 0xFF123456.
    picture.pixels.resize(rgb.size() / 3);
    const std::uint8_t* in = rgb.data();
    for (std::uint32_t& out : picture.pixels) {
        out = 0xFF000000u | std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
        in += 3;
    }
}

double presentDelayForTests() {
    const char* text = std::getenv("RVX_TEST_PRESENT_DELAY_MS");
    // Milliseconds become seconds, so 25 gives 0.025. Unset, empty, negative or non-numeric text
    // gives no delay.
    return text && *text ? std::max(0.0, std::atof(text) / 1000) : 0.0;
}

// A test's stand-in for a display that says its rate: a virtual display says none, and then every
// frame is shown as it comes.
double refreshRateForTests() {
    const char* text = std::getenv("RVX_TEST_REFRESH_HZ");
    return text && *text ? std::max(0.0, std::atof(text)) : 0.0;
}

}  // namespace

WindowThread::WindowThread(const WindowSetup& setup, KeyStaging& keys)
    : setup_(setup), keys_(keys), presentDelay_(presentDelayForTests()) {
    std::promise<std::string> started;
    std::future<std::string> result = started.get_future();
    thread_ = std::thread([this, &started] { run(started); });
    // Blocks until run() reports. An empty string means the window is open; other text is the
    // reason it is not.
    const std::string failure = result.get();
    if (!failure.empty()) {
        // A constructor that throws never reaches its destructor, and destroying a thread that is
        // still joinable ends the program, so the join has to happen here.
        thread_.join();
        throw noDisplay(failure);
    }
}

WindowThread::~WindowThread() {
    // Set before the wake, so that the woken thread finds it. Should the wake be missed, the loop
    // sees it when its wait runs out, after IdleWaitMs at the latest.
    stopping_ = true;
    wake();
    thread_.join();
}

void WindowThread::wake() {
    // While one wake is pending, further calls push nothing, so a burst of frames does not fill
    // SDL's queue. A failed push takes the mark back, and the next call tries again.
    if (wakePending_.exchange(true)) return;
    SDL_Event event{};
    event.type = wakeEvent_;
    if (SDL_PushEvent(&event) < 0) wakePending_ = false;
}

double WindowThread::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - setup_.start).count();
}

void WindowThread::run(std::promise<std::string>& started) {
    // An exception leaving a thread's function would end the program, so failures travel through
    // the promise. close() runs first: SDL is already down when the constructor throws.
    try {
        open();
    } catch (const ProgramEnd& end) {
        close();
        // Empty text would read as success in the constructor, hence the substitute.
        started.set_value(end.message.empty() ? "no window" : end.message);
        return;
    } catch (const std::exception& error) {
        close();
        started.set_value(error.what());
        return;
    }
    // The promise lives in the constructor's frame and the constructor goes on from here, so
    // nothing after this line may touch it.
    started.set_value("");
    loop();
    close();
}

// SDL wants its events pumped on the thread that started the video, which is why opening, looping
// and closing all happen on this one. Throwing at any step is allowed, since close() copes with a
// window that is only partly set up.
void WindowThread::open() {
    if (setup_.software) {
        // Otherwise SDL would back the window's surface with a renderer of its own.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    std::string why;
    if (!startVideo(why)) throw ProgramEnd{1, why};
    wakeEvent_ = SDL_RegisterEvents(1);
    // The Windows programs carry the game's icon as resource 1; SDL shows it on their windows.
    SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON, "1");
    window_ = SDL_CreateWindow(setup_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320, 240,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) throw ProgramEnd{1, SDL_GetError()};
    windowManager_ = windowManagerRuns(window_);
    // A renderer on OpenGL makes the window anew, at the size and place it was created with: the
    // window is sized and placed after.
    if (!setup_.software) presenter_ = makeTexturePresenter(window_);
    // Without a renderer the window's surface still shows the game.
    if (!presenter_) presenter_ = makeSurfacePresenter(window_);
    SDL_Rect usable{};
    // A negative index means SDL could not tell the display; the first one is taken then.
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = {};
    const WindowScale scale = chooseWindowScale(setup_.scale, usable.w, usable.h, windowManager_);
    if (!scale.notice.empty()) std::fprintf(stderr, "%s\n", scale.notice.c_str());
    SDL_SetWindowSize(window_, 320 * scale.scale, 240 * scale.scale);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    // The log's first line names the presenter in use, so it is opened after that is chosen. It
    // also comes before the window is shown, so an unwritable path ends the start with no window
    // appearing.
    if (!setup_.latencyLogPath.empty()) {
        latencyLog_ = os::openFile(os::pathOf(setup_.latencyLogPath), "w");
        if (!latencyLog_) throw ProgramEnd{1, "cannot write the latency log " + setup_.latencyLogPath};
        std::fprintf(latencyLog_, "# renderer %s%s\n", presenter_->name().c_str(), setup_.rendererNote.c_str());
    }
    SDL_ShowWindow(window_);
    // The window was created windowed, so one toggle makes it fullscreen.
    if (setup_.fullscreen) toggleFullscreen();
    SDL_ShowCursor(setup_.fullscreen ? SDL_DISABLE : SDL_ENABLE);
    // Keys are read as scancodes; no input method should open over the game.
    SDL_StopTextInput();
    readRefreshRate();
    draw();  // black until the game's first picture
    // Without pads (no device access, say) the keyboard still plays.
    gamepads_.start();
    openAudio();
}

static void audioCallback(void* source, Uint8* stream, int bytes) {
    // A frame is two 16-bit samples, 4 bytes, so 2048 bytes ask for 512 frames. SDL calls this on
    // its own audio thread, alongside the window's thread, which may be calling setMuted().
    static_cast<AudioSource*>(source)->mix(reinterpret_cast<std::int16_t*>(stream), bytes / 4);
}

// A small buffer, so that a sound starts within 30 ms of its frame: 512 frames are 11.6 ms.
void WindowThread::openAudio() {
    if (!setup_.audio) return;
    muted_ = setup_.muted;
    // Muted before the device starts, so that a game begun silent does not let out a first buffer
    // of sound.
    setup_.audio->setMuted(muted_);
    std::string why;
    if (!startAudio(why)) {
        std::fprintf(stderr, "rotorvex: no sound (%s); the game plays on silently\n", why.c_str());
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = AudioSource::Rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 512;
    wanted.callback = audioCallback;
    // The callback gets a bare pointer, so the source must live until close() has closed the
    // device.
    wanted.userdata = setup_.audio.get();
    // No changes to the format are allowed, so SDL converts where the hardware differs and the
    // callback can count on 16-bit stereo.
    audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (audioDevice_ == 0) {
        std::fprintf(stderr, "rotorvex: no sound (%s); the game plays on silently\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL opens devices paused; the callback is first called after this.
    SDL_PauseAudioDevice(audioDevice_, 0);
}

void WindowThread::toggleSound() {
    if (!setup_.audio) return;
    muted_ = !muted_;
    setup_.audio->setMuted(muted_);
    // Called on the window's thread, not on the one that runs the game's passes.
    if (setup_.soundToggled) setup_.soundToggled(muted_);
}

// Also runs after an open() that failed midway, so each handle is checked. The order matters: the
// audio callback stops before the rest goes, the presenter goes before the window it draws into,
// and SDL itself goes last.
void WindowThread::close() {
    if (audioDevice_) SDL_CloseAudioDevice(audioDevice_);
    audioDevice_ = 0;
    gamepads_.stop();
    presenter_.reset();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (latencyLog_) std::fclose(latencyLog_);
    latencyLog_ = nullptr;
    SDL_Quit();
}

void WindowThread::loop() {
    while (!stopping_) {
        SDL_Event event;
        // A timeout is no failure: it means a picture or a blink is due. After an event the rest
        // of the queue is emptied first, so that a run of resizes, which only mark the picture
        // stale, costs one drawing.
        if (SDL_WaitEventTimeout(&event, msUntilWork())) {
            handleEvent(event);
            while (SDL_PollEvent(&event)) handleEvent(event);
        }
        showWhenDue();
    }
}

// Until the newest picture may be shown, or the blink turns; with nothing due, a while.
int WindowThread::msUntilWork() const {
    const double t = now();
    double due = t + IdleWaitMs / 1000.0;
    // A time already past gives a wait of 0 below.
    if (stale_ || frames_.hasNew()) due = std::min(due, pacer_.nextShowAt());
    if (shownBlinks()) {
        const double half = TextBlinkPeriod / 2;
        // The next multiple of the half period strictly after t: were the half 0.5 s, t = 1.2
        // would give (2 + 1) * 0.5 = 1.5.
        due = std::min(due, (std::floor(t / half) + 1) * half);
    }
    // Rounded up, because waking before the time would only send the loop round again: 13.2 ms
    // left becomes a wait of 14.
    return due <= t ? 0 : static_cast<int>(std::ceil((due - t) * 1000));
}

bool WindowThread::shownBlinks() const { return shown_.text && hasBlinkingCells(shown_.textScreen); }

bool WindowThread::blinkOnAt(double t) const { return rvx::blinkOnAt(t); }

// Compares what is seen and leaves out the pass number and the keys, which differ even between
// equal pictures.
bool WindowThread::sameAsShown(const Frame& frame) const {
    if (frame.text != shown_.text) return false;
    if (frame.text) {
        return std::memcmp(frame.textScreen.cells.data(), shown_.textScreen.cells.data(),
                           sizeof frame.textScreen.cells) == 0;
    }
    return frame.layer == shown_.layer && frame.palette == shown_.palette;
}

// The newest frame, at most one a refresh of the display (show_pacer.h).
void WindowThread::showWhenDue() {
    const double t = now();
    const bool blinkTurned = shownBlinks() && blinkOnAt(t) != shownBlinkOn_;
    if (!stale_ && !blinkTurned && !frames_.hasNew()) return;
    // Too early for the display. The frame stays where it is, so a newer one may still replace it,
    // and msUntilWork() brings the loop back when the time comes.
    if (t < pacer_.nextShowAt()) return;
    wakePending_ = false;
    if (frames_.take(incoming_)) {
        if (!sameAsShown(incoming_)) {
            stale_ = true;
            copyPicture(incoming_, shown_);
        }
        // Taken over even when the picture is unchanged, so that the log names the newest pass the
        // screen stands for.
        shown_.pass = incoming_.pass;
    }
    // Screens that wait for a key present the same picture every retrace: drawing it again
    // would only keep the display busy.
    const bool drawing = stale_ || blinkTurned;
    if (drawing) draw();
    // Keys that changed nothing visible count as shown now, since the picture that answers them is
    // already on the screen.
    logKeys(incoming_.keys, drawing ? lastShown_ : t);
    // A later round may draw without taking a new frame, for a blink or a resize; these keys must
    // not be logged again then.
    incoming_.keys.clear();
    if (drawing && latencyLog_) {
        std::fprintf(latencyLog_, "shown pass %ld at %.3f\n", shown_.pass, lastShown_ * 1000);
        std::fflush(latencyLog_);
    }
}

// Draws shown_ at once, whatever the pacer says: showWhenDue() does the waiting, while an exposed
// window and a screenshot come here directly. With a shot given, the presenter also fills it with
// the scaled picture.
void WindowThread::draw(RgbShot* shot) {
    if (shown_.text) {
        static const FontRows noFont{};
        // The phase is remembered: showWhenDue() compares it with the current one to notice a
        // turn.
        shownBlinkOn_ = blinkOnAt(now());
        const std::vector<std::uint8_t> rgb =
            renderTextScreen(shown_.textScreen, setup_.font ? *setup_.font : noFont, shownBlinkOn_);
        picture_.width = TextPixelWidth;
        picture_.height = TextPixelHeight;
        rgbToArgb(rgb, picture_);
    } else {
        picture_.width = ScreenWidth;
        picture_.height = ScreenHeight;
        picture_.pixels.resize(static_cast<std::size_t>(ScreenBytes));
        converter_.convert(shown_.layer.data(), shown_.palette, picture_.pixels.data(), ScreenWidth * 4);
    }
    presenter_->show(picture_, shot);
    // Read after the presenter returns, so the latencies in the log include the time it took.
    lastShown_ = now();
    pacer_.shownAt(lastShown_);
    stale_ = false;
    if (presentDelay_ > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(presentDelay_));
    }
}

void WindowThread::logKeys(const std::vector<KeyStamp>& keys, double shownAt) {
    if (!latencyLog_) return;
    for (const KeyStamp& key : keys) {
        // Times are kept in seconds and logged in milliseconds: a key heard at 1.2 and shown at
        // 1.2165 gives "at 1200.000 shown 1216.500 latency 16.500".
        std::fprintf(latencyLog_, "%s %d at %.3f shown %.3f latency %.3f\n", key.down ? "down" : "up", key.code,
                     key.heardAt * 1000, shownAt * 1000, (shownAt - key.heardAt) * 1000);
    }
    if (!keys.empty()) std::fflush(latencyLog_);
}

void WindowThread::readRefreshRate() {
    if (const double faked = refreshRateForTests(); faked > 0) {
        pacer_.setRefreshInterval(1 / faked);
        return;
    }
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    const bool known = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0;
    // A display of 60 Hz gives about 0.0167 s; an unknown rate gives 0, which turns the pacing
    // off.
    pacer_.setRefreshInterval(known ? 1.0 / mode.refresh_rate : 0);
}

void WindowThread::handleEvent(const SDL_Event& event) {
    // The event carries nothing. Its work is to end the wait, after which the loop goes on to
    // showWhenDue().
    if (event.type == wakeEvent_) return;
    if (gamepads_.handle(event)) return;
    switch (event.type) {
        // Only a flag: the window stays up until the game's side sees it in pumpEvents() and
        // destroys this object.
        case SDL_QUIT: closed_ = true; break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: handleKey(event); break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: closed_ = true; break;
                case SDL_WINDOWEVENT_EXPOSED:
                    // Shown at once: what the window had is gone.
                    draw();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MOVED:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    // The window may now be on another display with another rate.
                    readRefreshRate();
                    stale_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Releases that happen while another window has the focus are not reported
                    // here, so a held key would stay down in the game.
                    keys_.releaseAll();
                    gamepads_.forgetHeld();
                    enterSwallowed_ = false;
                    break;
                default: break;
            }
            break;
        // The textures survive this but what was drawn into them may not, so drawing again is
        // enough. After a device reset the textures themselves are gone, and the presenter is told
        // before the next drawing.
        case SDL_RENDER_TARGETS_RESET: stale_ = true; break;
        case SDL_RENDER_DEVICE_RESET:
            presenter_->deviceReset();
            stale_ = true;
            break;
        default: break;
    }
}

void WindowThread::handleKey(const SDL_Event& event) {
    const SDL_KeyboardEvent& key = event.key;
    const bool down = key.type == SDL_KEYDOWN;
    // The keyboard's own repeats are dropped for the window's keys too, so holding F11 toggles
    // once.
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
    if (scancode == SDL_SCANCODE_F8) {
        if (down) toggleSound();
        return;
    }
    const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
    if (enter && down && (key.keysym.mod & KMOD_ALT)) {
        toggleFullscreen();
        // The game did not get this press, so it must not get the release either. The mark lasts
        // until Enter comes up or the focus is lost.
        enterSwallowed_ = true;
        return;
    }
    if (enter && !down && enterSwallowed_) {
        enterSwallowed_ = false;
        return;
    }
    // Comes after the window's own keys, so fullscreen, screenshots and sound still work during a
    // replay.
    if (!keyboardHeard_) return;
    keys_.change(setOneScancode(scancode), down);
}

void WindowThread::toggleFullscreen() {
    bool fullscreen = false;
    if (windowManager_) {
        fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
        SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    } else {
        // coversDisplay_ changes only when coverDisplay() gets through, so after a failure the
        // next toggle tries to cover again.
        fullscreen = !coversDisplay_;
        coverDisplay(fullscreen);
    }
    SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
    readRefreshRate();
    stale_ = true;
}

// Fullscreen by hand: the window takes the display's whole area, and gives it back.
void WindowThread::coverDisplay(bool cover) {
    if (cover) {
        // The place and size are noted before anything changes; uncovering restores exactly these.
        SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
        SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds) != 0) return;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
    } else {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
        SDL_SetWindowPosition(window_, windowedX_, windowedY_);
    }
    coversDisplay_ = cover;
}

void WindowThread::takeScreenshot() {
    RgbShot screen;
    // The first shot is the game's picture at its own size, made from shown_ in the blink phase
    // now on the screen, before the drawing below can turn it.
    if (shown_.text) {
        static const FontRows noFont{};
        screen = {TextPixelWidth, TextPixelHeight,
                  renderTextScreen(shown_.textScreen, setup_.font ? *setup_.font : noFont, shownBlinkOn_)};
    } else {
        screen = {ScreenWidth, ScreenHeight, screenToRgb(shown_.layer.data(), shown_.palette)};
    }
    RgbShot scaled;
    // The presenter fills a shot only while showing, so the same picture is drawn once more to get
    // it as scaled for the window.
    draw(&scaled);
    if (scaled.rgb.empty()) scaled = screen;  // a window that cannot be read back still gets its shot
    const std::time_t clock = std::time(nullptr);
    const std::tm local = os::localTime(clock);
    std::string error;
    const std::optional<ScreenshotPaths> paths =
        writeScreenshots(setup_.screenshotFolder, local, screen, scaled, error);
    if (paths) {
        std::fprintf(stderr, "rotorvex: screenshot %s (and %s)\n", os::textOf(paths->screen).c_str(), os::textOf(paths->scaled).c_str());
    } else {
        std::fprintf(stderr, "rotorvex: no screenshot: %s\n", error.c_str());
    }
}

}  // namespace rvx
