#include "support/scene_passes.h"

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "game/game.h"
#include "platform/errors.h"
#include "shell/program_flow.h"

namespace rvx::bench {
namespace {

// Thrown from a pass once the benchmark has timed enough of them.
struct EnoughPasses {};

HeadlessOptions optionsFor(const std::string& script) {
    // The script must still be waiting when the timing begins: a script that runs out ends the run.
    ScriptParse parse = parseScript(script + "\nwait 1000000\n");
    HeadlessOptions options;
    options.script = std::move(parse.commands);
    options.scriptName = parse.ok() ? "the benchmark's script" : "the benchmark's script (" + parse.error + ")";
    return options;
}

}  // namespace

std::string bundledDataDir() {
    const std::filesystem::path dir(RVX_BENCH_DATA_DIR);
    return std::filesystem::exists(dir / "zarvo.ini") ? dir.string() : std::string();
}

ScenePasses::ScenePasses(benchmark::State& state, const std::string& script, Scene scene, int settle)
    : state_(state), headless_(optionsFor(script)), scene_(scene), settle_(settle) {}

void ScenePasses::pass(Scene scene, KeyTable& keys) {
    if (!timing_) {
        if (scene != scene_ || ++seen_ <= settle_) {
            headless_.pass(scene, keys);
            return;
        }
        timing_ = true;  // the keys stay as the script left them
    }
    if (scene != scene_) {
        state_.SkipWithError("the screen was left while its passes were timed");
        throw EnoughPasses{};
    }
    // Each call starts an iteration and ends the one before: one pass, from top to top.
    if (!state_.KeepRunning()) throw EnoughPasses{};
}

void ScenePasses::runGame() {
    const std::string dataDir = bundledDataDir();
    if (dataDir.empty() || ::chdir(dataDir.c_str()) != 0) {
        state_.SkipWithError("the bundled data set is not built");
        return;
    }
    auto game = std::make_unique<Game>(*this);
    try {
        rvx::runGame(*game);
    } catch (const EnoughPasses&) {
        return;
    } catch (const ProgramEnd& end) {
        state_.SkipWithError(("the run ended before its passes were timed: " + end.message).c_str());
    } catch (const FatalError& error) {
        state_.SkipWithError(("the run failed: " + error.message + ": " + error.file).c_str());
    }
}

}  // namespace rvx::bench
