/*
 * Decides what kind of run the command line asks for: a net log replay, an online game or a local
 * one, in a window or headless. The platform is made first, with its sound, and the Game after it,
 * so the platform's callbacks reach the Game through a pointer that is null until then. An online
 * run puts a NetPlatform between the two and a peer beside them. The game cycles do not return;
 * they end by an exception that runCommandLine answers.
 */
#include "shell/run.h"

#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

#include "game/game.h"
#include "kit/font.h"
#include "platform/errors.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/command_line.h"
#include "shell/data_folder.h"
#include "shell/local_run.h"
#include "shell/net_flows.h"
#include "shell/net_replay_run.h"
#include "net/address.h"
#include "net/net_log.h"
#include "net/net_platform.h"
#include "net/peer.h"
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
    // A name other than these two, or none at all, gives the automatic choice.
    options.renderer = line.renderer == "gpu"        ? RendererChoice::gpu
                       : line.renderer == "software" ? RendererChoice::software
                                                     : RendererChoice::automatic;
    if (!line.latencyLogPath.empty()) options.latencyLogPath = absoluteFrom(startDir, line.latencyLogPath).string();
    options.font = &kitFont();
    options.screenshotFolder = (dataDir / "screenshots").string();
    options.title = windowTitle(line);
    options.live.computerKeys = computerKeysOf(line, game);
    // One mixer serves both sides: the platform draws its samples through mixerAsAudio, and the
    // SoundRun below feeds it the events.
    std::shared_ptr<sound::Mixer> mixer = mixerWithSounds(dataDir);
    options.audio = mixerAsAudio(mixer);
    const fs::path soundSettings = dataDir / sound::SoundSettingsFile;
    // Either one mutes the run. Muting by the command line writes nothing to the settings file;
    // that happens when soundToggled is called.
    options.muted = line.mute || !sound::readSoundOn(soundSettings);
    options.soundToggled = soundSettingKeeper(soundSettings);
    // The mixer is never null here, so a window run has a SoundRun even without a sound log.
    sound = soundRunOf(soundLogOf(line, startDir), mixer);
    options.live.passWatcher = soundWatcherOf(sound, game);
    if (!line.recordPath.empty()) options.live.recordPath = absoluteFrom(startDir, line.recordPath).string();
    if (!scriptOf(line).empty()) {
        // Read while the options are still being filled, so a script that is not valid ends the
        // run before a window is made.
        options.live.script = readScript(scriptOf(line), startDir, game);
        options.live.replay = !line.replayPath.empty();
    }
    return std::make_unique<SdlPlatform>(options);
}

// For tests only: a machine that speaks another protocol version, or has other game data, or
// sums its states wrong from a frame on; a host that listens on the loopback address alone.
std::uint16_t protocolForTests() {
    const char* faked = std::getenv("RVX_TEST_NET_PROTOCOL");
    // Unset or empty gives the real version. Text without a number gives 0, and the cast keeps the
    // low 16 bits, so 65537 becomes 1.
    return faked && *faked ? static_cast<std::uint16_t>(std::strtoul(faked, nullptr, 10)) : net::ProtocolVersion;
}
bool testFlag(const char* name) {
    const char* value = std::getenv(name);
    // Any text switches the flag on, "0" included.
    return value && *value;
}

// A run with --host or --join: the game behind the net platform, which looks at the link at
// every pass, and the host's or the joiner's cycle.
int runOnline(const CommandLine& line, const fs::path& startDir, const fs::path& dataDir, Game** game,
              std::unique_ptr<Platform> platform, std::shared_ptr<SoundRun> sound) {
    net::NetPlatform netPlatform(*platform);
    if (::chdir(dataDir.c_str()) != 0) {
        throw ProgramEnd{1, "rotorvex: cannot open the data folder " + dataDir.string()};
    }
    std::unique_ptr<net::ListeningLink> listening;
    if (line.host) {
        std::string error;
        // Listening begins before the Game is made, so a port that cannot be had ends the run at
        // once with code 4.
        listening = net::listenOn(line.hostPort, testFlag("RVX_TEST_NET_LOOPBACK"), error);
        if (!listening) throw ProgramEnd{4, "rotorvex: " + error};
        std::cerr << "rotorvex: hosting on UDP port " << listening->port() << std::endl;
    }
    std::unique_ptr<net::NetLogWriter> log;
    if (!line.netLogPath.empty()) {
        // The working directory is already the data folder; a relative path not joined to startDir
        // would put the log there.
        log = std::make_unique<net::NetLogWriter>(absoluteFrom(startDir, line.netLogPath).string());
        if (!log->ok()) throw ProgramEnd{1, "rotorvex: cannot write the net log " + line.netLogPath};
    }
    auto owned = std::make_unique<Game>(netPlatform);
    *game = owned.get();
    net::PeerOptions options;
    options.role = line.host ? net::Role::host : net::Role::joiner;
    if (!line.host) {
        std::string error;
        options.address = *net::parseHostAddress(line.joinAddress, error);
    }
    options.inputDelay = line.inputDelay;
    options.protocol = protocolForTests();
    options.dataDigestMask = testFlag("RVX_TEST_NET_DATA_DIFFERS") ? 1 : 0;
    options.program = RVX_VERSION;
    net::NetPeer peer(**game, options, std::move(listening));
    // The function holds peer and netPlatform by reference, so it may be called only while
    // runOnline is running. The side is copied in as host.
    netPlatform.setService([&peer, &netPlatform, game, host = line.host] {
        peer.service();
        // Quit in the menu, Escape on the waiting screen, the credits: this player has left.
        if (netPlatform.scene() == Scene::credits || netPlatform.scene() == Scene::farewell) peer.leave();
        // Read after peer.service(), so the host's menu shows the link as this pass found it.
        if (host) (*game)->frontEnd.statusLine = peer.statusLine();
    });
    // Without a net log the pointer is null and the desync report goes to the data folder. With
    // one, the report lies beside it: for games.log it is games.log.desync.txt.
    NetContext context{netPlatform, peer, log.get(),
                       log ? log->path() + ".desync.txt" : (dataDir / "net-desync.txt").string(), line.headless};
    context.sound = std::move(sound);
    // Unset or empty leaves the field at its default of -1.
    if (const char* spoil = std::getenv("RVX_TEST_NET_SPOIL_CHECKSUMS"); spoil && *spoil) {
        context.spoilChecksumsFrom = std::atoi(spoil);
    }
    // Neither cycle returns, so the joiner's needs no else and the function no return value.
    if (line.host) runHostGame(**game, context);
    runJoinerGame(**game, context);
}

int run(const CommandLine& line) {
    // Taken before anything changes the working directory: relative paths on the command line are
    // meant from here.
    const fs::path startDir = fs::current_path();
    const fs::path dataDir = chooseDataFolder(line.dataDir, startDir, dataPlacesOfThisProgram());
    // Comes before the platform is made, as a replay makes its own headless one and needs no
    // window or sound.
    if (!line.netReplayPath.empty()) return runNetReplay(line.netReplayPath, startDir, dataDir);
    // The platform's callbacks keep the address of this pointer, so it is declared before the
    // platform and outlives it.
    Game* game = nullptr;
    std::shared_ptr<SoundRun> sound;
    std::unique_ptr<Platform> platform = line.headless ? makeHeadless(line, startDir, &game, sound)
                                                       : makeWindow(line, startDir, dataDir, &game, sound);
    if (playsOnline(line)) return runOnline(line, startDir, dataDir, &game, std::move(platform), std::move(sound));
    // The platform stays owned here. When the game ends by an exception, the Game goes first and
    // the platform next, before runCommandLine prints its message.
    playInDataFolder(line, dataDir, *platform, &game);
}

}  // namespace

int runProgram(int argc, char** argv) { return runCommandLine(argc, argv, run); }

}  // namespace rvx
