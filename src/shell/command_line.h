// The program's command line.
#pragma once

#include <string>
#include <vector>

#include "bot/computer_players.h"

namespace rvx {

struct CommandLine {
    bool headless = false;
    bool realtime = false;
    bool keyTest = false;
    bool fullscreen = false;  // --fullscreen and --window: the last one given counts
    bool help = false;
    bool version = false;
    int scale = 0;  // the window opens at this multiple of 320x240; 0: the largest that fits
    std::string renderer = "auto";  // --renderer: auto, gpu or software
    std::string latencyLogPath;
    bool mute = false;          // --mute: the window starts without sound
    std::string soundLogPath;   // --sound-log: the sound events, a line each
    std::string dataDir;  // empty: the bundled data (or the player's own copy of it)
    std::string scriptPath;
    std::string replayPath;  // a window run played from a recording; headless, the same as --script
    std::string recordPath;
    std::string netReplayPath;  // --net-replay: a net log played as a local run, headless
    // Online play: --host [PORT] listens (port 0: any free one), --join HOST[:PORT] connects.
    bool host = false;
    int hostPort = 27070;
    std::string joinAddress;
    // --join XXXX-XXXX: the match code, through the match server of --server; --server without a
    // value: the default server of the settings.
    std::string joinCode;
    bool viaServer = false;
    std::string serverAddress;
    int inputDelay = -1;  // --input-delay: 0-8 frames, or -1 for auto
    std::string netLogPath;
    long maxPasses = 1000000;
    // --computer and --computer-seed: the players the computer flies, at what level, and where its
    // own random numbers start. No player named: people fly both.
    bot::ComputerSetup computer;
    std::string error;  // not empty when the command line is wrong
};

CommandLine parseCommandLine(const std::vector<std::string>& args);
const char* usageText();

// Whether --computer named a player.
bool computerFlies(const CommandLine& line);
// Whether the run plays online: --host or --join (by address or by code).
bool playsOnline(const CommandLine& line);
// The window's title: the game's name, and after it the players the computer flies.
std::string windowTitle(const CommandLine& line);

}  // namespace rvx
