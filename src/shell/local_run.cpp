/*
 * Carries a run from the command line to the exit code and builds the headless platform with its
 * script, sound and computer keys. The platform is made before the Game, so its callbacks hold a
 * Game** that playInDataFolder fills in later; the pointer it refers to must outlive them.
 * Relative paths for scripts, recordings and the sound log are joined to the start folder, because
 * entering the data folder changes the current one.
 */
#include "shell/local_run.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "bot/computer_players.h"
#include "game/state_json.h"
#include "kit/font.h"
#include "platform/errors.h"
#include "platform/headless/headless_platform.h"
#include "platform/os.h"
#include "shell/data_folder.h"
#include "shell/key_test.h"
#include "shell/program_flow.h"

namespace rvx {

namespace fs = std::filesystem;

// An empty path would yield the base folder itself, so options that may be absent are tested for
// emptiness before they come here.
fs::path absoluteFrom(const fs::path& base, const std::string& path) {
    const fs::path p = os::pathOf(path);
    return p.is_absolute() ? p : base / p;
}

ScriptSetup readScript(const std::string& path, const fs::path& startDir, Game** game) {
    // A folder opens as an empty stream; it would pass for a script that has run out.
    std::error_code error;
    if (fs::is_directory(absoluteFrom(startDir, path), error)) {
        throw ProgramEnd{3, "rotorvex: cannot read the script " + path};
    }
    std::ifstream in(absoluteFrom(startDir, path), std::ios::binary);
    if (!in) throw ProgramEnd{3, "rotorvex: cannot read the script " + path};
    std::stringstream text;
    text << in.rdbuf();
    ScriptParse parse = parseScript(text.str());
    if (!parse.ok()) throw ProgramEnd{3, "rotorvex: " + path + ": " + parse.error};
    ScriptSetup setup;
    setup.commands = std::move(parse.commands);
    setup.name = path;
    setup.baseDir = os::textOf(startDir);
    setup.font = &kitFont();
    // Captures the address of the caller's Game pointer, not the Game, which need not exist yet.
    // There is no null test: *game must be set before the first call.
    setup.stateJson = [game](const std::string& scene, long pass) { return stateJson(**game, scene, pass); };
    return setup;
}

// With both paths set, the script wins; with neither, the result is empty and makeHeadless plays
// no script. The reference points into line, which must outlive it.
const std::string& scriptOf(const CommandLine& line) {
    return line.scriptPath.empty() ? line.replayPath : line.scriptPath;
}

std::function<void(Scene, KeyTable&)> computerKeysOf(const CommandLine& line, Game** game) {
    if (!computerFlies(line)) return {};
    // Shared, because a std::function must be copyable; its copies all drive the same computer
    // players, which persist from pass to pass.
    auto computer = std::make_shared<bot::ComputerPlayers>(line.computer);
    return [computer, game](Scene scene, KeyTable& keys) {
        // Passes that run before the Game is made leave the keys as they are.
        if (*game) computer->pass(scene, **game, keys);
    };
}

fs::path soundLogOf(const CommandLine& line, const fs::path& startDir) {
    return line.soundLogPath.empty() ? fs::path() : absoluteFrom(startDir, line.soundLogPath);
}

// The run's sound is made with the platform: a net run also feeds it its confirmed frames.
std::unique_ptr<Platform> makeHeadless(const CommandLine& line, const fs::path& startDir, Game** game,
                                       std::shared_ptr<SoundRun>& sound) {
    HeadlessOptions options;
    options.baseDir = os::textOf(startDir);
    options.maxPasses = line.maxPasses;
    // The network runs on real time: a net run keeps the window's pace.
    options.realtime = line.realtime || playsOnline(line);
    options.font = &kitFont();
    if (!line.recordPath.empty()) options.recordPath = os::textOf(absoluteFrom(startDir, line.recordPath));
    if (!scriptOf(line).empty()) {
        ScriptSetup setup = readScript(scriptOf(line), startDir, game);
        options.scriptName = setup.name;
        options.script = std::move(setup.commands);
    }
    // Set apart from the script's setup, of which only the name and commands are taken, so that
    // state can also be written in a run without a script.
    options.stateJson = [game](const std::string& scene, long pass) { return stateJson(**game, scene, pass); };
    options.computerKeys = computerKeysOf(line, game);
    // Headless nothing is heard; the sound log is written all the same.
    sound = soundRunOf(soundLogOf(line, startDir), nullptr);
    options.passWatcher = soundWatcherOf(sound, game);
    return std::make_unique<HeadlessPlatform>(std::move(options));
}

void playInDataFolder(const CommandLine& line, const fs::path& dataDir, Platform& platform, Game** game) {
    enterDataFolder(dataDir);
    auto owned = std::make_unique<Game>(platform);
    *game = owned.get();
    // *game is already set here, since the platform's callbacks read it during passes. It is good
    // only for the length of this call, which owns the Game, while the platform belongs to the
    // caller. The key test does not return, so runGame is reached only without it.
    if (line.keyTest) runKeyTest((*game)->kit);
    runGame(**game);
}

int runCommandLine(int argc, char** argv, const std::function<int(const CommandLine&)>& run) {
    CommandLine line = parseCommandLine(os::commandLineArguments(argc, argv));
    // Tested before help and version, so a command line with an error gives exit code 2 even if it
    // also asks for one of those.
    if (!line.error.empty()) {
        std::cerr << "rotorvex: " << line.error << "\n" << usageText();
        os::showEndMessage("rotorvex: " + line.error);
        return 2;
    }
    if (line.help) {
        std::cout << usageText();
        return 0;
    }
    if (line.version) {
        std::cout << "rotorvex " RVX_VERSION "\n";
        return 0;
    }
    try {
        // Whatever run holds locally is destroyed before a handler below starts. Exceptions of
        // other types are not caught here.
        return run(line);
    } catch (const ProgramEnd& end) {
        // The platform, and with it the window, is gone by now: messages land on a restored display.
        if (!end.message.empty()) {
            std::cerr << end.message << '\n';
            os::showEndMessage(end.message);
        }
        return end.exitCode;
    } catch (const FatalError& error) {
        const std::string message = "rotorvex: " + error.message + ": " + error.file;
        std::cerr << message << '\n';
        os::showEndMessage(message);
        return 1;
    }
}

}  // namespace rvx
