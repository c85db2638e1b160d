// Runs a script at the starts of passes (waits, key changes, the clock, captures) for either backend.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "platform/platform.h"
#include "platform/text_render.h"

namespace rvx {

// What the screen shows now, for captures: layer 0 and its palette, or the text screen.
struct ShownScreen {
    const std::uint8_t* layer0 = nullptr;
    const Palette* palette = nullptr;
    const TextScreen* text = nullptr;
    bool showingText = false;
};

struct ScriptSetup {
    std::vector<ScriptCommand> commands;
    std::string name;     // for messages
    std::string baseDir;  // capture files are relative to it (the folder the program started in)
    const FontRows* font = nullptr;  // for pictures of the text screen
    // The game state as JSON, for "state" captures: (scene name, pass index).
    std::function<std::string(const std::string&, long)> stateJson;
};

class ScriptPlayer {
public:
    enum class Outcome { waiting, ranOut, ended };

    explicit ScriptPlayer(ScriptSetup setup);

    // At the start of pass passIndex: the keys of the last pass's "press" go up, then commands run
    // until one waits. setClock is called for every "clock". A capture that cannot be written is
    // a script error (ProgramEnd, exit code 3).
    Outcome run(long passIndex, Scene scene, KeyTable& keys, const ShownScreen& screen,
                const std::function<void(double)>& setClock);

    bool ranOut() const { return next_ >= setup_.commands.size(); }
    // Where the script stands, for messages: the line it waits at, or "end".
    std::string position() const;
    const std::string& name() const { return setup_.name; }

private:
    void capture(const ScriptCommand& command, Scene scene, long passIndex, const ShownScreen& screen);
    [[noreturn]] void fail(const ScriptCommand& command, const std::string& what) const;
    std::string resolve(const std::string& file) const;

    ScriptSetup setup_;
    std::size_t next_ = 0;
    long waitUntilPass_ = -1;
    std::vector<int> pressed_;  // keys of "press", released at the next pass
};

}  // namespace rvx
