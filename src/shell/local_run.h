// The parts of a run that every build of the program shares, the web page's and the headless
// runner's included: the command line's early answers, scripts, the headless platform, the
// computer's keys and a game played in its data folder.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "game/game.h"
#include "platform/platform.h"
#include "platform/script_player.h"
#include "shell/command_line.h"
#include "shell/sound_run.h"

namespace rvx {

std::filesystem::path absoluteFrom(const std::filesystem::path& base, const std::string& path);

// A script file read and checked up front, so that its errors show before anything starts.
// Throws ProgramEnd (exit code 3) when it cannot be read or is not valid.
ScriptSetup readScript(const std::string& path, const std::filesystem::path& startDir, Game** game);

// The script a run follows: --script, or headless, a --replay (a recording is a script).
const std::string& scriptOf(const CommandLine& line);

// The players the computer flies press their keys through the platform at every pass. The Game
// is made after the platform, so the computer finds it through `game` once it is there.
std::function<void(Scene, KeyTable&)> computerKeysOf(const CommandLine& line, Game** game);

std::filesystem::path soundLogOf(const CommandLine& line, const std::filesystem::path& startDir);

// The platform of a --headless run, with the run's sound (a log, nothing heard).
std::unique_ptr<Platform> makeHeadless(const CommandLine& line, const std::filesystem::path& startDir, Game** game,
                                       std::shared_ptr<SoundRun>& sound);

// The game on one machine: it reads and writes its files in its data folder. Ends by ProgramEnd.
[[noreturn]] void playInDataFolder(const CommandLine& line, const std::filesystem::path& dataDir, Platform& platform,
                                   Game** game);

// The program from its command line to its exit code: a wrong command line, --help and --version
// are answered here; otherwise `run` runs, and the ProgramEnd or FatalError it ends by gives the
// exit code and the last words on stderr.
int runCommandLine(int argc, char** argv, const std::function<int(const CommandLine&)>& run);

}  // namespace rvx
