#include "shell/run.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>

#include "bot/computer_players.h"
#include "game/game.h"
#include "game/state_json.h"
#include "kit/font.h"
#include "platform/errors.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/command_line.h"
#include "shell/data_folder.h"
#include "shell/key_test.h"
#include "shell/net_replay_run.h"
#include "shell/program_flow.h"

namespace rvx {
namespace {

namespace fs = std::filesystem;

fs::path absoluteFrom(const fs::path& base, const std::string& path) {
    fs::path p(path);
    return p.is_absolute() ? p : base / p;
}

// A script file read and checked up front, so that its errors show before anything starts.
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
    setup.baseDir = startDir.string();
    setup.font = &kitFont();
    setup.stateJson = [game](const std::string& scene, long pass) { return stateJson(**game, scene, pass); };
    return setup;
}

// Headless, a replay is just a script.
const std::string& scriptOf(const CommandLine& line) {
    return line.scriptPath.empty() ? line.replayPath : line.scriptPath;
}

// The players the computer flies press their keys through the platform at every pass. The Game
// is made after the platform, so the computer finds it through `game` once it is there.
std::function<void(Scene, KeyTable&)> computerKeysOf(const CommandLine& line, Game** game) {
    if (!computerFlies(line)) return {};
    auto computer = std::make_shared<bot::ComputerPlayers>(line.computer);
    return [computer, game](Scene scene, KeyTable& keys) {
        if (*game) computer->pass(scene, **game, keys);
    };
}

std::unique_ptr<Platform> makeHeadless(const CommandLine& line, const fs::path& startDir, Game** game) {
    HeadlessOptions options;
    options.baseDir = startDir.string();
    options.maxPasses = line.maxPasses;
    options.realtime = line.realtime;
    options.font = &kitFont();
    if (!line.recordPath.empty()) options.recordPath = absoluteFrom(startDir, line.recordPath).string();
    if (!scriptOf(line).empty()) {
        ScriptSetup setup = readScript(scriptOf(line), startDir, game);
        options.scriptName = setup.name;
        options.script = std::move(setup.commands);
    }
    options.stateJson = [game](const std::string& scene, long pass) { return stateJson(**game, scene, pass); };
    options.computerKeys = computerKeysOf(line, game);
    return std::make_unique<HeadlessPlatform>(std::move(options));
}

std::unique_ptr<Platform> makeWindow(const CommandLine& line, const fs::path& startDir, const fs::path& dataDir,
                                     Game** game) {
    SdlOptions options;
    options.fullscreen = line.fullscreen;
    options.scale = line.scale;
    options.font = &kitFont();
    options.screenshotFolder = (dataDir / "screenshots").string();
    options.title = windowTitle(line);
    options.computerKeys = computerKeysOf(line, game);
    if (!line.recordPath.empty()) options.recordPath = absoluteFrom(startDir, line.recordPath).string();
    if (!scriptOf(line).empty()) {
        options.script = readScript(scriptOf(line), startDir, game);
        options.replay = !line.replayPath.empty();
    }
    return std::make_unique<SdlPlatform>(options);
}

int run(const CommandLine& line) {
    const fs::path startDir = fs::current_path();
    const fs::path dataDir = chooseDataFolder(line.dataDir, startDir, dataPlacesOfThisProgram());
    if (!line.netReplayPath.empty()) return runNetReplay(line.netReplayPath, startDir, dataDir);
    Game* game = nullptr;
    std::unique_ptr<Platform> platform =
        line.headless ? makeHeadless(line, startDir, &game) : makeWindow(line, startDir, dataDir, &game);
    // The game reads and writes its files in its data folder.
    if (::chdir(dataDir.c_str()) != 0) {
        throw ProgramEnd{1, "rotorvex: cannot open the data folder " + dataDir.string()};
    }
    auto owned = std::make_unique<Game>(*platform);
    game = owned.get();
    if (line.keyTest) runKeyTest(game->kit);
    runGame(*game);
    return 0;
}

}  // namespace

int runProgram(int argc, char** argv) {
    CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.error.empty()) {
        std::cerr << "rotorvex: " << line.error << "\n" << usageText();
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
        return run(line);
    } catch (const ProgramEnd& end) {
        // The platform, and with it the window, is gone by now: messages land on a restored display.
        if (!end.message.empty()) std::cerr << end.message << '\n';
        return end.exitCode;
    } catch (const FatalError& error) {
        std::cerr << "rotorvex: " << error.message << ": " << error.file << '\n';
        return 1;
    }
}

}  // namespace rvx
