/*
 * Runs the program from a script on a virtual clock that moves only in sleepUntil. The present
 * calls note what is on screen, and pass then lets the script act on the keys and that screen
 * before the recorder sees the result. A run ends by a thrown ProgramEnd: code 0 when the script
 * no longer waits, 3 at the pass limit, 1 when the recording can't be opened.
 */
#include "platform/headless/headless_platform.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/errors.h"

namespace rvx {
namespace {

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Moves the command list out, so options.script must not be read afterwards.
ScriptSetup scriptSetupOf(HeadlessOptions& options) {
    return ScriptSetup{std::move(options.script), options.scriptName, options.baseDir, options.font,
                       options.stateJson};
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options)
    : options_(std::move(options)), script_(scriptSetupOf(options_)) {
    realStart_ = steadySeconds();
    if (!options_.recordPath.empty()) {
        recorder_ = std::make_unique<Recorder>(options_.recordPath);
        if (!recorder_->ok()) throw ProgramEnd{1, "rotorvex: cannot write the recording " + options_.recordPath};
    }
}

// Only pointers are kept, so the pixels and palette must stay alive while a later pass may capture
// them.
void HeadlessPlatform::present(const std::uint8_t* layer0, const Palette& palette) {
    screen_.layer0 = layer0;
    screen_.palette = &palette;
    screen_.showingText = false;
}

void HeadlessPlatform::presentText(const TextScreen& screen) {
    screen_.text = &screen;
    screen_.showingText = true;
}

void HeadlessPlatform::sleepUntil(double t) {
    if (t > virtualTime_) virtualTime_ = t;
    if (options_.realtime) {
        using namespace std::chrono;
        // Each deadline counts from the start of the run, so late wake-ups don't add up.
        auto deadline = steady_clock::time_point(duration_cast<steady_clock::duration>(duration<double>(realStart_ + t)));
        std::this_thread::sleep_until(deadline);
    }
}

double HeadlessPlatform::timeOfDay() {
    // Set to 86390 at virtual second 5, the clock reads 5 at second 20: 86405 wraps at midnight.
    return std::fmod(clockSeconds_ + (virtualTime_ - clockSetAt_), 86400.0);
}

void HeadlessPlatform::pass(Scene scene, KeyTable& keys) {
    // The index starts at -1, so the first pass is 0 and a limit of 3 lets passes 0 to 2 run.
    ++passIndex_;
    if (passIndex_ >= options_.maxPasses) {
        throw ProgramEnd{3, "rotorvex: " + script_.name() + ": --max-passes " +
                                std::to_string(options_.maxPasses) + " reached, script at line " +
                                script_.position()};
    }
    const auto setClock = [&](double seconds) {
        clockSeconds_ = seconds;
        clockSetAt_ = virtualTime_;
        if (recorder_) {
            recorder_->pass(passIndex_, keys);
            recorder_->clock(seconds);
        }
    };
    if (options_.passWatcher) options_.passWatcher(scene, passIndex_);
    const ScriptPlayer::Outcome outcome = script_.run(passIndex_, scene, keys, screen_, setClock);
    if (options_.computerKeys) options_.computerKeys(scene, keys);
    if (recorder_) recorder_->pass(passIndex_, keys);
    // Thrown after recording, so the last pass's keys are kept.
    if (outcome != ScriptPlayer::Outcome::waiting) throw ProgramEnd{0, ""};
}

}  // namespace rvx
