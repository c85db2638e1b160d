/*
 * Takes a parsed command line to one of three ends: a net log replay, which returns before a
 * window is made, a match against another machine, or a local game. The last two run on a
 * platform, a window or a headless one, that is built before there is a Game. It therefore gets
 * the address of a Game pointer filled in later, and its callbacks must look through that address
 * at each call.
 */
#include "shell/run.h"

#include <cstdlib>

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

#include "game/game.h"
#include "kit/font.h"
#include "platform/errors.h"
#include "platform/os.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/command_line.h"
#include "shell/data_folder.h"
#include "shell/local_run.h"
#include "shell/net_replay_run.h"
#include "shell/online_run.h"
#include "shell/sound_run.h"
#include "sound/sound_settings.h"

namespace rvx {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<Platform> makeWindow(const CommandLine& line, const fs::path& startDir, const fs::path& dataDir,
                                     Game** game, std::shared_ptr<SoundRun>& sound) {
    SdlOptions options;
    options.fullscreen = line.fullscreen;
    options.scale = line.scale;
    // Text other than these two, the empty one included, falls through to the automatic choice.
    options.renderer = line.renderer == "gpu"        ? RendererChoice::gpu
                       : line.renderer == "software" ? RendererChoice::software
                                                     : RendererChoice::automatic;
    if (!line.latencyLogPath.empty()) options.latencyLogPath = os::textOf(absoluteFrom(startDir, line.latencyLogPath));
    options.font = &kitFont();
    options.screenshotFolder = os::textOf(dataDir / "screenshots");
    options.title = windowTitle(line);
    options.live.computerKeys = computerKeysOf(line, game);
    std::shared_ptr<sound::Mixer> mixer = mixerWithSounds(dataDir);
    options.audio = mixerAsAudio(mixer);
    const fs::path soundSettings = dataDir / sound::SoundSettingsFile;
    // Either one mutes: with --mute the run starts silent even when the kept setting says on, and
    // that setting is not written here.
    options.muted = line.mute || !sound::readSoundOn(soundSettings);
    options.soundToggled = soundSettingKeeper(soundSettings);
    sound = soundRunOf(soundLogOf(line, startDir), mixer);
    options.live.passWatcher = soundWatcherOf(sound, game);
    if (!line.recordPath.empty()) options.live.recordPath = os::textOf(absoluteFrom(startDir, line.recordPath));
    if (!scriptOf(line).empty()) {
        options.live.script = readScript(scriptOf(line), startDir, game);
        options.live.replay = !line.replayPath.empty();
    }
    return std::make_unique<SdlPlatform>(options);
}

int run(const CommandLine& line) {
    const fs::path startDir = fs::current_path();
    const fs::path dataDir = chooseDataFolder(line.dataDir, startDir, dataPlacesOfThisProgram());
    if (!line.netReplayPath.empty()) return runNetReplay(line.netReplayPath, startDir, dataDir);
    // Declared ahead of the platform so that it is destroyed after it: the sound watcher keeps the
    // address of this local.
    Game* game = nullptr;
    std::shared_ptr<SoundRun> sound;
    std::unique_ptr<Platform> platform = line.headless ? makeHeadless(line, startDir, &game, sound)
                                                       : makeWindow(line, startDir, dataDir, &game, sound);
    // playOnline ends by throwing ProgramEnd, so the line below is for local play alone. Moving
    // the sound away does not silence the window, whose pass watcher holds a share of its own.
    if (playsOnline(line)) playOnline(line, startDir, dataDir, &game, *platform, std::move(sound));
    playInDataFolder(line, dataDir, *platform, &game);
}

}  // namespace

int runProgram(int argc, char** argv) { return runCommandLine(argc, argv, run); }

}  // namespace rvx
