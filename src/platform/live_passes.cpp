#include "platform/live_passes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/errors.h"
#include "platform/os.h"

namespace rvx {
namespace {

double localTimeOfDay() {
    using std::chrono::system_clock;
    const system_clock::time_point clock = system_clock::now();
    const std::time_t whole = system_clock::to_time_t(clock);
    const std::tm local = os::localTime(whole);
    double fraction = std::chrono::duration<double>(clock - system_clock::from_time_t(whole)).count();
    fraction = std::clamp(fraction, 0.0, 0.999999);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

}  // namespace

LivePasses::LivePasses(LiveOptions options) : options_(std::move(options)) {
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
}

void LivePasses::begin() {
    ++passIndex_;
    passStartSeconds_ = retraceSeconds();
    clockReadThisPass_ = false;
}

bool LivePasses::replaying() const { return options_.replay && script_ && !script_->ranOut(); }

void LivePasses::finish(Scene scene, KeyTable& keys, const ShownScreen& screen) {
    if (options_.passWatcher) options_.passWatcher(scene, passIndex_);
    ScriptPlayer::Outcome outcome = ScriptPlayer::Outcome::ranOut;
    if (script_) {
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

void LivePasses::sleeping(double t) {
    // The kit sleeps to the count-th retrace start after its reading of now(), so t - that reading
    // lies in (count - 1, count] retraces (the kit's floor allows 1e-6 of a retrace either way).
    const double retraces = std::ceil((t - lastNowGiven_) * RetraceHz - 1e-6);
    if (retraces >= 1) retraceTicks_ += static_cast<long>(retraces);
}

// Readings are answered the way a headless run answers them, from a clock value set at the start
// of the pass and the retraces waited since. The first reading of a pass takes that value from
// the real clock and records it, so a replay sets the same value at the same pass and every
// reading of the run comes out the same to the last bit.
double LivePasses::timeOfDay() {
    if (!clockFromScript_ && passIndex_ >= 0 && !clockReadThisPass_) {
        double atPassStart = localTimeOfDay() - (retraceSeconds() - passStartSeconds_);
        if (atPassStart < 0) atPassStart += 86400.0;
        clockSeconds_ = atPassStart;
        clockSetAt_ = passStartSeconds_;
        clockReadThisPass_ = true;
        if (recorder_) recorder_->clock(atPassStart);
    }
    return std::fmod(clockSeconds_ + (retraceSeconds() - clockSetAt_), 86400.0);
}

void LivePasses::endByPlayer() {
    if (recorder_) recorder_->end(passIndex_ + 1);
    throw ProgramEnd{0, ""};
}

}  // namespace rvx
