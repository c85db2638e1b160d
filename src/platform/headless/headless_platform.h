// The backend without a window: a script drives the keys and takes captures, time is virtual.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "platform/platform.h"
#include "platform/recorder.h"
#include "platform/script_player.h"
#include "platform/text_render.h"

namespace rvx {

struct HeadlessOptions {
    std::vector<ScriptCommand> script;
    std::string scriptName;    // for messages
    std::string baseDir;       // capture files are relative to it (the folder the program started in)
    std::string recordPath;
    long maxPasses = 1000000;
    bool realtime = false;     // sleep on the retrace clock as the window does
    const FontRows* font = nullptr;  // for pictures of the text screen
    // The game state as JSON, for "state" captures: (scene name, pass index).
    std::function<std::string(const std::string&, long)> stateJson;
    // Players the computer flies: at every pass, once the script has changed the keys and before
    // the recorder sees them, so that a recording holds the computer's keys like anyone's.
    std::function<void(Scene, KeyTable&)> computerKeys;
    // Told of every pass at its start, before the script: it sees the game as a capture of that
    // pass does (the sound's observer).
    std::function<void(Scene, long)> passWatcher;
};

class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(HeadlessOptions options);

    void present(const std::uint8_t* layer0, const Palette& palette) override;
    void presentText(const TextScreen& screen) override;
    void pumpEvents() override {}
    double now() override { return virtualTime_; }
    void sleepUntil(double t) override;
    double timeOfDay() override;
    void pass(Scene scene, KeyTable& keys) override;

    long passIndex() const { return passIndex_; }

private:
    HeadlessOptions options_;
    ScriptPlayer script_;
    std::unique_ptr<Recorder> recorder_;
    long passIndex_ = -1;
    double virtualTime_ = 0;
    double clockSeconds_ = 0;
    double clockSetAt_ = 0;
    double realStart_ = 0;
    ShownScreen screen_;
};

}  // namespace rvx
