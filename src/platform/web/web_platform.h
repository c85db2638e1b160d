// The web page's backend: the canvas, the page's keyboard, Web Audio, and the browser's clock.
// The game's loops block as they do everywhere else; each wait is a sleep that hands the browser
// its turn (ASYNCIFY), so the page stays alive and the passes keep the retrace grid's pace.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio_source.h"
#include "platform/key_staging.h"
#include "platform/live_passes.h"
#include "platform/platform.h"
#include "platform/text_render.h"
#include "platform/web/web_gamepads.h"

namespace rvx {

struct WebOptions {
    const FontRows* font = nullptr;  // for the text screen; without it only backgrounds show
    // The sound the page plays, if any; F8 turns it on and off and tells soundToggled.
    std::shared_ptr<AudioSource> audio;
    bool muted = false;
    std::function<void(bool muted)> soundToggled;
    LiveOptions live;  // a recording, the computer's keys, the sound's pass watcher
};

class WebPlatform : public Platform {
public:
    explicit WebPlatform(WebOptions options);
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    void present(const std::uint8_t* layer0, const Palette& palette) override;
    void presentText(const TextScreen& screen) override;
    void pumpEvents() override {}
    double now() override;
    void sleepUntil(double t) override;
    double timeOfDay() override;
    void pass(Scene scene, KeyTable& keys) override;

    // After the game has ended: the last screen stays, its blinking cells blinking, for ever.
    [[noreturn]] void holdLastScreen();

    // The page's events, through the callbacks the constructor sets. keyEvent: whether the key
    // is the game's or the page's own (F8, F11, F12, Alt+Enter), not the browser's.
    bool keyEvent(const char* domCode, bool down, bool repeat, bool altHeld);
    void focusLost() {
        stagedKeys_.releaseAll();
        pads_.forgetHeld();
        enterSwallowed_ = false;  // its release went to the other window
    }
    // Fills the page's audio block: `frames` stereo frames, or silence without sound.
    const std::int16_t* mixAudio(int frames);

private:
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgb;
    };

    double clock() const;
    Picture shownPicture() const;
    void paintIfChanged();
    void giveBrowserItsTurn(double sleepMs);
    bool blinkOnNow() const;
    void takeScreenshot();
    void toggleSound();

    WebOptions options_;
    LivePasses passes_;
    KeyStaging stagedKeys_;
    WebGamepads pads_{stagedKeys_};
    double start_ = 0;
    double lastTurn_ = 0;  // when the browser last had its turn
    double workSeconds_ = 0;  // the time the game has run between the browser's turns

    const std::uint8_t* layer0_ = nullptr;
    const Palette* palette_ = nullptr;
    TextScreen textScreen_;
    bool showingText_ = false;
    bool textHasBlink_ = false;
    bool changed_ = false;        // presented since the last paint
    bool paintedBlinkOn_ = true;  // the blink phase of the text last painted
    std::vector<std::uint8_t> rgba_;
    std::vector<std::int16_t> audioBlock_;
    bool muted_ = false;
    bool soundToggledUntold_ = false;  // F8 pressed since the last pass
    bool enterSwallowed_ = false;  // Alt+Enter went to fullscreen; its release is not the game's
};

}  // namespace rvx
