// The program in a web page. The page (web/page.js) gives the command line from its address
// (only the options that make sense in a page), the bundled data set at /data and the player's
// own folder at /saved, kept in the browser's storage.
#include <filesystem>
#include <memory>

#include "kit/font.h"
#include "net/address.h"
#include "platform/errors.h"
#include "platform/web/page.h"
#include "platform/web/web_platform.h"
#include "shell/data_folder.h"
#include "shell/local_run.h"
#include "sound/sound_settings.h"

#ifdef RVX_PAGE_ONLINE
#include <cinttypes>
#include <cstdio>

#include "net/web/page_socket.h"
#include "rendezvous/match_code.h"
#include "shell/online_run.h"
#endif

namespace {

namespace fs = std::filesystem;

// It outlives the game, so that the last screen stays on the page, blinking where it blinks.
std::unique_ptr<rvx::WebPlatform> thePlatform;

#ifdef RVX_PAGE_ONLINE
// What window.rvx.net shows: the code, the way, and the last confirmed frame summed.
void tellNet(const rvx::net::NetPeer& peer) {
    const std::optional<rvx::rendezvous::MatchCode> code = peer.matchCode();
    const std::string codeText = code ? rvx::rendezvous::codeText(*code) : peer.options().code ? peer.otherSide() : "";
    int frame = -1;
    char checksum[17] = "";
    if (const rvx::net::NetRun* run = peer.run(); run && !run->session.checksums().empty()) {
        const auto& last = *run->session.checksums().rbegin();
        frame = last.first;
        std::snprintf(checksum, sizeof checksum, "%016" PRIx64, last.second);
    }
    rvx::page::tellNet(codeText.c_str(), peer.path().c_str(), frame, checksum);
}
#endif

// The page plays online only through a match server, reached by its WebSocket.
bool pagePlaysOnline(const rvx::CommandLine& line) {
    if (!rvx::playsOnline(line)) return false;
#ifdef RVX_PAGE_ONLINE
    if (line.serverAddress.empty() || !line.joinAddress.empty()) {
        throw rvx::ProgramEnd{2, "rotorvex: the web page plays online only through a match server, by code"};
    }
    return true;
#else
    throw rvx::ProgramEnd{2, "rotorvex: this web page was built without online play"};
#endif
}

int runInPage(const rvx::CommandLine& line) {
    if (line.headless || !line.netReplayPath.empty() || !line.scriptPath.empty() || !line.replayPath.empty() ||
        !line.dataDir.empty()) {
        throw rvx::ProgramEnd{2, "rotorvex: the web page plays on its own data, without scripts"};
    }
    const bool online = pagePlaysOnline(line);
    // As an installed game: the bundled set is the page's, the player plays in a copy of his own.
    const rvx::DataPlaces places{"/program", "/data", "/saved"};
    const fs::path dataDir = rvx::chooseDataFolder("", "/", places);
    rvx::Game* game = nullptr;
    rvx::WebOptions options;
    options.font = &rvx::kitFont();
    std::shared_ptr<rvx::sound::Mixer> mixer = rvx::mixerWithSounds(dataDir);
    options.audio = rvx::mixerAsAudio(mixer);
    const fs::path soundSettings = dataDir / rvx::sound::SoundSettingsFile;
    options.muted = line.mute || !rvx::sound::readSoundOn(soundSettings);
    options.soundToggled = rvx::soundSettingKeeper(soundSettings);
    std::shared_ptr<rvx::SoundRun> sound = rvx::soundRunOf({}, mixer);
    options.live.passWatcher = rvx::soundWatcherOf(sound, &game);
    options.live.computerKeys = rvx::computerKeysOf(line, &game);
    options.live.recordPath = line.recordPath;
    thePlatform = std::make_unique<rvx::WebPlatform>(std::move(options));
#ifdef RVX_PAGE_ONLINE
    if (online) {
        std::string error;
        const rvx::net::HostAddress server = *rvx::net::parseServerAddress(line.serverAddress, error);
        rvx::net::web::useMatchServer("ws://" + server.text() + "/rvx");
        rvx::OnlineWatchers watchers;
        watchers.peerWatcher = tellNet;
        rvx::playOnline(line, "/", dataDir, &game, *thePlatform, std::move(sound), watchers);
    }
#endif
    rvx::playInDataFolder(line, dataDir, *thePlatform, &game);
}

}  // namespace

int main(int argc, char** argv) {
    const int exitCode = rvx::runCommandLine(argc, argv, runInPage);
    rvx::page::tellEnd(exitCode);
    if (thePlatform) thePlatform->holdLastScreen();
    return exitCode;
}
