#include "platform/web/web_platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "platform/os.h"
#include "platform/png_file.h"
#include "platform/web/dom_key_codes.h"
#include "platform/web/page.h"
#include "platform/png_encoder.h"

namespace rvx {
namespace {

// A loop that never sleeps (the retrace wait turned off) still lets the browser draw, hear keys
// and play sound this often.
constexpr double LongestWithoutATurn = 1 / 60.0;

WebPlatform* thePlatform = nullptr;  // for the page's callbacks, which carry no object

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void*) {
    if (!thePlatform) return EM_FALSE;
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    // A key for the page's own controls is theirs alone; a release always reaches the game, so
    // that no key it saw go down stays held.
    if (down && page::keysForPage()) return EM_FALSE;
    const bool games = thePlatform->keyEvent(event->code, down, event->repeat, event->altKey);
    // The game's keys are kept from the browser (no scrolling on the arrows, no Tab out of the
    // page), but not the browser's shortcuts with Ctrl or the system key (Ctrl+R reloads).
    return games && !event->ctrlKey && !event->metaKey ? EM_TRUE : EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
    // Releases that happen while another window has the keyboard never arrive.
    if (thePlatform) thePlatform->focusLost();
    return EM_FALSE;
}

void stampedName(char* name, std::size_t size) {
    const std::time_t now = std::time(nullptr);
    const std::tm local = os::localTime(now);
    std::strftime(name, size, "rotorvex-%Y%m%d-%H%M%S.png", &local);
}

}  // namespace

WebPlatform::WebPlatform(WebOptions options)
    : options_(std::move(options)), passes_(std::move(options_.live)), stagedKeys_([this] { return clock(); }) {
    start_ = emscripten_get_now() / 1000.0;
    muted_ = options_.muted;
    thePlatform = this;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onBlur);
    if (options_.audio) {
        options_.audio->setMuted(muted_);
        page::startAudio(AudioSource::Rate);
    }
}

WebPlatform::~WebPlatform() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    thePlatform = nullptr;
}

double WebPlatform::clock() const { return emscripten_get_now() / 1000.0 - start_; }

bool WebPlatform::keyEvent(const char* domCode, bool down, bool repeat, bool altHeld) {
    const std::string_view code(domCode);
    // The page's own keys, as the window's: the game never sees them.
    if (code == "F11" || code == "F12" || code == "F8") {
        if (down && !repeat) {
            if (code == "F11") page::toggleFullscreen();
            if (code == "F12") takeScreenshot();
            if (code == "F8") toggleSound();
        }
        return true;
    }
    const bool enter = code == "Enter" || code == "NumpadEnter";
    if (enter && down && altHeld) {
        // A repeat is Alt+Enter's own or that of an Enter the game already holds, whose release
        // is then the game's.
        if (!repeat) {
            page::toggleFullscreen();
            enterSwallowed_ = true;
        }
        return true;
    }
    if (enter && !down && enterSwallowed_) {
        enterSwallowed_ = false;
        return true;
    }
    const int scancode = setOneScancodeOfDomCode(code);
    if (scancode == 0) return false;  // the browser's: the system keys, the menu key, F13 and up
    if (!repeat && !passes_.replaying()) stagedKeys_.change(scancode, down);
    return true;
}

void WebPlatform::present(const std::uint8_t* layer0, const Palette& palette) {
    layer0_ = layer0;
    palette_ = &palette;
    showingText_ = false;
    changed_ = true;
}

void WebPlatform::presentText(const TextScreen& screen) {
    textScreen_ = screen;
    showingText_ = true;
    textHasBlink_ = hasBlinkingCells(screen);
    changed_ = true;
}

double WebPlatform::now() {
    const double t = clock();
    passes_.nowGiven(t);
    return t;
}

bool WebPlatform::blinkOnNow() const { return blinkOnAt(clock()); }

// The canvas shows the newest picture whenever the browser is about to get its turn, which is
// when it can draw: before every sleep.
// What the screen shows, as the PNG writer sees it: layer 0 through the palette, or the text
// screen in the blink phase last painted; nothing before the first picture.
WebPlatform::Picture WebPlatform::shownPicture() const {
    static const FontRows noFont{};
    if (showingText_) {
        return {TextPixelWidth, TextPixelHeight,
                renderTextScreen(textScreen_, options_.font ? *options_.font : noFont, paintedBlinkOn_)};
    }
    if (!layer0_ || !palette_) return {};
    return {ScreenWidth, ScreenHeight, screenToRgb(layer0_, *palette_)};
}

void WebPlatform::paintIfChanged() {
    const bool blinkTurned = showingText_ && textHasBlink_ && blinkOnNow() != paintedBlinkOn_;
    if (!changed_ && !blinkTurned) return;
    changed_ = false;
    if (showingText_) {
        paintedBlinkOn_ = blinkOnNow();
        const Picture picture = shownPicture();
        rgba_.resize(picture.rgb.size() / 3 * 4);
        for (std::size_t i = 0, j = 0; i < picture.rgb.size(); i += 3, j += 4) {
            std::copy_n(picture.rgb.begin() + i, 3, rgba_.begin() + j);
            rgba_[j + 3] = 255;
        }
        page::paint(rgba_.data(), picture.width, picture.height);
        return;
    }
    if (!layer0_ || !palette_) return;
    // Seventy times a second: straight through a table of the palette's RGBA, with no RGB
    // picture between (that way took 0.4 ms a pass more).
    std::array<std::array<std::uint8_t, 4>, 256> colours{};
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) colours[i][c] = expandComponent((*palette_)[i * 3 + c]);
        colours[i][3] = 255;
    }
    rgba_.resize(static_cast<std::size_t>(ScreenBytes) * 4);
    for (int i = 0; i < ScreenBytes; ++i) {
        const auto& colour = colours[layer0_[i]];
        std::copy(colour.begin(), colour.end(), rgba_.begin() + i * 4);
    }
    page::paint(rgba_.data(), ScreenWidth, ScreenHeight);
}

void WebPlatform::giveBrowserItsTurn(double sleepMs) {
    paintIfChanged();
    workSeconds_ += clock() - lastTurn_;
    emscripten_sleep(static_cast<unsigned>(sleepMs));
    lastTurn_ = clock();
}

void WebPlatform::sleepUntil(double t) {
    passes_.sleeping(t);
    for (;;) {
        const double remaining = t - clock();
        if (remaining <= 0) return;
        // A timer wakes a little late rather than early, and the deadlines are absolute, so the
        // lateness never adds up. The blink turns within the sleep's steps.
        giveBrowserItsTurn(std::ceil(std::min(remaining, TextBlinkPeriod / 4) * 1000));
    }
}

double WebPlatform::timeOfDay() { return passes_.timeOfDay(); }

void WebPlatform::pass(Scene scene, KeyTable& keys) {
    if (soundToggledUntold_) {
        soundToggledUntold_ = false;
        if (options_.soundToggled) options_.soundToggled(muted_);
    }
    passes_.begin();
    // The canvas shows what the pass starts with, the screen a capture of the pass would take.
    paintIfChanged();
    page::tellPass(sceneName(scene), passes_.passIndex(), workSeconds_ + (clock() - lastTurn_));
    if (!passes_.replaying()) {
        pads_.poll();
        stagedKeys_.applyTo(keys);
    }
    passes_.finish(scene, keys, ShownScreen{layer0_, palette_, &textScreen_, showingText_});
    if (clock() - lastTurn_ >= LongestWithoutATurn) giveBrowserItsTurn(0);
}

void WebPlatform::holdLastScreen() {
    // The game's layer went with the game; the text screen is a copy of its own.
    layer0_ = nullptr;
    palette_ = nullptr;
    for (;;) giveBrowserItsTurn(TextBlinkPeriod / 4 * 1000);
}

const std::int16_t* WebPlatform::mixAudio(int frames) {
    frames = std::clamp(frames, 0, 16384);
    audioBlock_.assign(static_cast<std::size_t>(frames) * 2, 0);
    if (options_.audio) options_.audio->mix(audioBlock_.data(), frames);
    return audioBlock_.data();
}

void WebPlatform::toggleSound() {
    if (!options_.audio) return;
    muted_ = !muted_;
    options_.audio->setMuted(muted_);
    // Kept at the next pass, not in the key's callback: writing the setting may wait for the
    // browser's storage, and only the game's own loop may wait.
    soundToggledUntold_ = true;
}

void WebPlatform::takeScreenshot() {
    const Picture picture = shownPicture();
    const std::vector<std::uint8_t> png = encodePng(picture.width, picture.height, picture.rgb);
    if (png.empty()) return;
    char name[64];
    stampedName(name, sizeof name);
    page::offerDownload(name, png.data(), static_cast<int>(png.size()));
}

}  // namespace rvx

// The page's audio asks for each block it plays; the pointer is to `frames` interleaved stereo
// samples, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const std::int16_t* rvx_mix_audio(int frames) {
    static std::vector<std::int16_t> silence;
    if (rvx::thePlatform) return rvx::thePlatform->mixAudio(frames);
    silence.assign(static_cast<std::size_t>(std::clamp(frames, 0, 16384)) * 2, 0);
    return silence.data();
}
