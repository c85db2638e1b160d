#include "shell/run.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "game/game.h"
#include "game/state_json.h"
#include "kit/font.h"
#include "platform/errors.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/command_line.h"
#include "shell/key_test.h"
#include "shell/program_flow.h"

namespace rvx {
namespace {

namespace fs = std::filesystem;

// The bundled data set lives beside the program in the build tree.
fs::path bundledDataDir() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error) return fs::path("data");
    return exe.parent_path() / "data";
}

fs::path absoluteFrom(const fs::path& base, const std::string& path) {
    fs::path p(path);
    return p.is_absolute() ? p : base / p;
}

std::unique_ptr<Platform> makeHeadless(const CommandLine& line, const fs::path& startDir, Game** game) {
    HeadlessOptions options;
    options.baseDir = startDir.string();
    options.maxPasses = line.maxPasses;
    options.realtime = line.realtime;
    options.font = &kitFont();
    if (!line.recordPath.empty()) options.recordPath = absoluteFrom(startDir, line.recordPath).string();
    if (!line.scriptPath.empty()) {
        options.scriptName = line.scriptPath;
        std::ifstream in(absoluteFrom(startDir, line.scriptPath), std::ios::binary);
        if (!in) throw ProgramEnd{3, "rotorvex: cannot read the script " + line.scriptPath};
        std::stringstream text;
        text << in.rdbuf();
        ScriptParse parse = parseScript(text.str());
        if (!parse.ok()) throw ProgramEnd{3, "rotorvex: " + line.scriptPath + ": " + parse.error};
        options.script = std::move(parse.commands);
    }
    options.stateJson = [game](const std::string& scene, long pass) { return stateJson(**game, scene, pass); };
    return std::make_unique<HeadlessPlatform>(std::move(options));
}

std::unique_ptr<Platform> makeWindow(const CommandLine& line, const fs::path& startDir) {
    SdlOptions options;
    options.fullscreen = line.fullscreen;
    options.font = &kitFont();
    if (!line.recordPath.empty()) options.recordPath = absoluteFrom(startDir, line.recordPath).string();
    return std::make_unique<SdlPlatform>(options);
}

int run(const CommandLine& line) {
    const fs::path startDir = fs::current_path();
    const fs::path dataDir = line.dataDir.empty() ? bundledDataDir() : absoluteFrom(startDir, line.dataDir);
    Game* game = nullptr;
    std::unique_ptr<Platform> platform = line.headless ? makeHeadless(line, startDir, &game) : makeWindow(line, startDir);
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
        std::cout << "rotorvex 0.1.0\n";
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
