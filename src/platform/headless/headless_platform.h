// The backend without a window: a script drives the keys and takes captures, time is virtual.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "platform/platform.h"
#include "platform/recorder.h"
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
    // Runs commands until one waits or the script ends; false once the script has run out.
    bool runCommands(Scene scene, KeyTable& keys);
    void capture(const ScriptCommand& command, Scene scene);
    [[noreturn]] void fail(const ScriptCommand& command, const std::string& what) const;
    std::string resolve(const std::string& file) const;

    HeadlessOptions options_;
    std::unique_ptr<Recorder> recorder_;
    std::size_t next_ = 0;
    long waitUntilPass_ = -1;
    long passIndex_ = -1;
    std::vector<int> pressed_;  // keys of "press", released at the next pass
    double virtualTime_ = 0;
    double clockSeconds_ = 0;
    double clockSetAt_ = 0;
    double realStart_ = 0;
    const std::uint8_t* layer0_ = nullptr;
    const Palette* palette_ = nullptr;
    const TextScreen* text_ = nullptr;
    bool showingText_ = false;
};

}  // namespace rvx
