/*
 * Replays the matches recorded in a net log on a headless platform and checks each against what
 * was logged. The log is read and parsed before the data folder is entered, so a bad log ends the
 * run before any game data is loaded. All matches then share one Game, with results on stdout and
 * complaints on stderr.
 */
#include "shell/net_replay_run.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "game/game.h"
#include "net/net_replay.h"
#include "net/snapshot.h"
#include "platform/errors.h"
#include "platform/headless/headless_platform.h"
#include "shell/data_folder.h"
#include "shell/local_run.h"
#include "shell/resources.h"

namespace rvx {
namespace {

namespace fs = std::filesystem;

// What a net frame needs of the data set: the sprites and tables, nothing of the menus.
void loadForNetFrames(Game& game) {
    Kit& kit = game.kit;
    kit.kitInit(7, 0, 0);
    kit.enterGraphicsMode();
    loadResourcesPartOne(game);
    loadResourcesPartTwo(game);
    kit.installKeyboard();
    game.resources.viewBuffer.assign(static_cast<std::size_t>(Kit::spriteBytes(0, 0, 95, 71)), 0);
}

// Pads with zeros to 16 digits, so 255 becomes 00000000000000ff and two digests line up. The cast
// fits the argument to %llx where the 64-bit type is not unsigned long long.
std::string hex16(std::uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

}  // namespace

int runNetReplay(const std::string& logPath, const fs::path& startDir, const fs::path& dataDir) {
    const fs::path path = absoluteFrom(startDir, logPath);
    std::error_code error;
    std::ifstream in(path, std::ios::binary);
    if (!in || fs::is_directory(path, error)) throw ProgramEnd{3, "rotorvex: cannot read the net log " + logPath};
    std::stringstream text;
    text << in.rdbuf();
    const net::NetLogParse parse = net::parseNetLog(text.str());
    if (!parse.ok()) throw ProgramEnd{3, "rotorvex: " + logPath + ": " + parse.error};
    if (parse.matches.empty()) throw ProgramEnd{3, "rotorvex: " + logPath + ": the log holds no match"};

    // Each of the three objects refers to the one before it, so this order also makes them go in
    // reverse, the Game first.
    HeadlessPlatform headless{HeadlessOptions{}};
    net::NetPlatform platform(headless);
    enterDataFolder(dataDir);
    auto game = std::make_unique<Game>(platform);
    loadForNetFrames(*game);
    // Taken from the loaded resources, so it must follow loadForNetFrames.
    const std::uint64_t data = net::collisionDataDigest(game->resources);
    int exitCode = 0;
    for (const net::LoggedMatch& match : parse.matches) {
        // Only a warning: the match is still replayed, and the exit code changes only if the
        // replay itself fails or differs.
        if (match.dataDigest != data) {
            std::cerr << "rotorvex: " << logPath << ": match " << match.setup.matchId
                      << " was played on other game data (digest " << hex16(match.dataDigest) << ", here "
                      << hex16(data) << "); its replay may differ\n";
        }
        const net::ReplayResult result = net::replayMatch(*game, platform, match);
        if (!result.built) {
            std::cerr << "rotorvex: " << logPath << ": match " << match.setup.matchId << ": its level has no empty place\n";
            exitCode = 3;
            continue;
        }
        // Tests whether a frame is present, not its number, so a difference at frame 0 counts too.
        // The result line is still printed.
        if (result.differsAt) {
            std::cerr << "rotorvex: " << logPath << ": match " << match.setup.matchId
                      << ": the replay differs from the log at frame " << *result.differsAt << "\n";
            exitCode = 3;
        }
        std::cout << net::replayLine(result) << std::endl;
    }
    // One bad match is enough for 3, and later good ones do not reset it.
    return exitCode;
}

}  // namespace rvx
