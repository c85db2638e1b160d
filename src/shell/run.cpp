#include "shell/run.h"

#include <unistd.h>

#include <cstdlib>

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
#include "shell/net_flows.h"
#include "shell/net_replay_run.h"
#include "net/address.h"
#include "net/net_log.h"
#include "net/net_platform.h"
#include "net/peer.h"
#include "shell/program_flow.h"
#include "shell/sound_run.h"
#include "sound/sound_settings.h"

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

fs::path soundLogOf(const CommandLine& line, const fs::path& startDir) {
    return line.soundLogPath.empty() ? fs::path() : absoluteFrom(startDir, line.soundLogPath);
}

// The mixer as the window's audio source.
class MixerAudio : public AudioSource {
public:
    explicit MixerAudio(std::shared_ptr<sound::Mixer> mixer) : mixer_(std::move(mixer)) {}
    void mix(std::int16_t* stereo, int frames) override { mixer_->mix(stereo, frames); }
    void setMuted(bool muted) override { mixer_->setMuted(muted); }

private:
    std::shared_ptr<sound::Mixer> mixer_;
};

// Each platform is made with the run's sound, which a net run also feeds its confirmed frames.
std::unique_ptr<Platform> makeHeadless(const CommandLine& line, const fs::path& startDir, Game** game,
                                       std::shared_ptr<SoundRun>& sound) {
    HeadlessOptions options;
    options.baseDir = startDir.string();
    options.maxPasses = line.maxPasses;
    // The network runs on real time: a net run keeps the window's pace.
    options.realtime = line.realtime || playsOnline(line);
    options.font = &kitFont();
    if (!line.recordPath.empty()) options.recordPath = absoluteFrom(startDir, line.recordPath).string();
    if (!scriptOf(line).empty()) {
        ScriptSetup setup = readScript(scriptOf(line), startDir, game);
        options.scriptName = setup.name;
        options.script = std::move(setup.commands);
    }
    options.stateJson = [game](const std::string& scene, long pass) { return stateJson(**game, scene, pass); };
    options.computerKeys = computerKeysOf(line, game);
    // Headless nothing is heard; the sound log is written all the same.
    sound = soundRunOf(soundLogOf(line, startDir), nullptr);
    options.passWatcher = soundWatcherOf(sound, game);
    return std::make_unique<HeadlessPlatform>(std::move(options));
}

std::unique_ptr<Platform> makeWindow(const CommandLine& line, const fs::path& startDir, const fs::path& dataDir,
                                     Game** game, std::shared_ptr<SoundRun>& sound) {
    SdlOptions options;
    options.fullscreen = line.fullscreen;
    options.scale = line.scale;
    options.renderer = line.renderer == "gpu"        ? RendererChoice::gpu
                       : line.renderer == "software" ? RendererChoice::software
                                                     : RendererChoice::automatic;
    if (!line.latencyLogPath.empty()) options.latencyLogPath = absoluteFrom(startDir, line.latencyLogPath).string();
    options.font = &kitFont();
    options.screenshotFolder = (dataDir / "screenshots").string();
    options.title = windowTitle(line);
    options.computerKeys = computerKeysOf(line, game);
    std::shared_ptr<sound::Mixer> mixer = mixerWithSounds(dataDir);
    options.audio = std::make_shared<MixerAudio>(mixer);
    const fs::path soundSettings = dataDir / sound::SoundSettingsFile;
    options.muted = line.mute || !sound::readSoundOn(soundSettings);
    options.soundToggled = [soundSettings](bool muted) {
        if (!sound::writeSoundOn(soundSettings, !muted)) {
            std::cerr << "rotorvex: cannot keep the sound setting in " << soundSettings.string() << std::endl;
        }
    };
    sound = soundRunOf(soundLogOf(line, startDir), mixer);
    options.passWatcher = soundWatcherOf(sound, game);
    if (!line.recordPath.empty()) options.recordPath = absoluteFrom(startDir, line.recordPath).string();
    if (!scriptOf(line).empty()) {
        options.script = readScript(scriptOf(line), startDir, game);
        options.replay = !line.replayPath.empty();
    }
    return std::make_unique<SdlPlatform>(options);
}

// For tests only: a machine that speaks another protocol version, or has other game data, or
// sums its states wrong from a frame on; a host that listens on the loopback address alone.
std::uint16_t protocolForTests() {
    const char* faked = std::getenv("RVX_TEST_NET_PROTOCOL");
    return faked && *faked ? static_cast<std::uint16_t>(std::strtoul(faked, nullptr, 10)) : net::ProtocolVersion;
}
bool testFlag(const char* name) {
    const char* value = std::getenv(name);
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
        listening = net::listenOn(line.hostPort, testFlag("RVX_TEST_NET_LOOPBACK"), error);
        if (!listening) throw ProgramEnd{4, "rotorvex: " + error};
        std::cerr << "rotorvex: hosting on UDP port " << listening->port() << std::endl;
    }
    std::unique_ptr<net::NetLogWriter> log;
    if (!line.netLogPath.empty()) {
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
    netPlatform.setService([&peer, &netPlatform, game, host = line.host] {
        peer.service();
        // Quit in the menu, Escape on the waiting screen, the credits: this player has left.
        if (netPlatform.scene() == Scene::credits || netPlatform.scene() == Scene::farewell) peer.leave();
        if (host) (*game)->frontEnd.statusLine = peer.statusLine();
    });
    NetContext context{netPlatform, peer, log.get(),
                       log ? log->path() + ".desync.txt" : (dataDir / "net-desync.txt").string(), line.headless};
    context.sound = std::move(sound);
    if (const char* spoil = std::getenv("RVX_TEST_NET_SPOIL_CHECKSUMS"); spoil && *spoil) {
        context.spoilChecksumsFrom = std::atoi(spoil);
    }
    if (line.host) runHostGame(**game, context);
    runJoinerGame(**game, context);
}

int run(const CommandLine& line) {
    const fs::path startDir = fs::current_path();
    const fs::path dataDir = chooseDataFolder(line.dataDir, startDir, dataPlacesOfThisProgram());
    if (!line.netReplayPath.empty()) return runNetReplay(line.netReplayPath, startDir, dataDir);
    Game* game = nullptr;
    std::shared_ptr<SoundRun> sound;
    std::unique_ptr<Platform> platform = line.headless ? makeHeadless(line, startDir, &game, sound)
                                                       : makeWindow(line, startDir, dataDir, &game, sound);
    if (playsOnline(line)) return runOnline(line, startDir, dataDir, &game, std::move(platform), std::move(sound));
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
