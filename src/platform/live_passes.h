// What a backend that plays in real time (the window, the web page) does at every pass besides
// reading its own keyboard: a script or a replay, the computer's keys, the recording, and the time
// of day, kept so that a recording of the run replays to the last bit.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/recorder.h"
#include "platform/script_player.h"

namespace rvx {

struct LiveOptions {
    std::string recordPath;  // when set, the run is recorded as a replayable script
    // A script run beside the players: its key changes, clock settings and captures, at real pace.
    std::optional<ScriptSetup> script;
    // The script is a replay: until it has run out the players are not heard, and the time of day
    // is the recording's.
    bool replay = false;
    // Players the computer flies: at every pass, once the players and the script have changed the
    // keys and before the recorder sees them, so that a recording holds the computer's keys like
    // anyone's.
    std::function<void(Scene, KeyTable&)> computerKeys;
    // Told of every pass at its start, before the script: it sees the game as a capture of that
    // pass does (the sound's observer).
    std::function<void(Scene, long)> passWatcher;
};

class LivePasses {
public:
    // Throws ProgramEnd (exit code 1) when the recording cannot be written.
    explicit LivePasses(LiveOptions options);

    // A pass begins. Then, unless replaying(), the backend brings its players' keys to the table.
    void begin();
    bool replaying() const;
    // The rest of the pass: the watcher, the script, the computer, the recorder. Throws
    // ProgramEnd{0} when the script says "end".
    void finish(Scene scene, KeyTable& keys, const ShownScreen& screen);
    long passIndex() const { return passIndex_; }

    // The kit reads now() just before each retrace wait, then sleeps to t: the retraces waited
    // are counted from the two, so that the time of day moves as a headless run's would.
    void nowGiven(double t) { lastNowGiven_ = t; }
    void sleeping(double t);
    double timeOfDay();

    // The player closed the game mid-pass: a replay of the run ends at the start of the next pass.
    [[noreturn]] void endByPlayer();

private:
    double retraceSeconds() const { return static_cast<double>(retraceTicks_) / RetraceHz; }

    LiveOptions options_;
    std::unique_ptr<Recorder> recorder_;
    std::optional<ScriptPlayer> script_;
    long passIndex_ = -1;

    // The time of day, kept as a headless run keeps it: a clock value set at the start of a pass
    // plus the retraces waited since. The first reading of each pass sets it from the real clock.
    long retraceTicks_ = 0;
    double lastNowGiven_ = 0;
    double passStartSeconds_ = 0;  // retraceSeconds() at the start of the current pass
    double clockSeconds_ = 0;
    double clockSetAt_ = 0;
    bool clockReadThisPass_ = false;
    bool clockFromScript_ = false;  // a replay, or a script that set the clock
};

}  // namespace rvx
