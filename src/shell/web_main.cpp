// The program in a web page. The page (web/page.js) gives the command line from its address
// (only the options that make sense in a page), the bundled data set at /data and the player's
// own folder at /saved, kept in the browser's storage.
#include <filesystem>
#include <memory>

#include "kit/font.h"
#include "platform/errors.h"
#include "platform/web/page.h"
#include "platform/web/web_platform.h"
#include "shell/data_folder.h"
#include "shell/local_run.h"
#include "sound/sound_settings.h"

namespace {

namespace fs = std::filesystem;

// It outlives the game, so that the last screen stays on the page, blinking where it blinks.
std::unique_ptr<rvx::WebPlatform> thePlatform;

int runInPage(const rvx::CommandLine& line) {
    if (line.headless || rvx::playsOnline(line) || !line.netReplayPath.empty() || !line.scriptPath.empty() ||
        !line.replayPath.empty() || !line.dataDir.empty()) {
        throw rvx::ProgramEnd{2, "rotorvex: the web page plays on its own data, without a network or scripts"};
    }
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
    rvx::playInDataFolder(line, dataDir, *thePlatform, &game);
}

}  // namespace

int main(int argc, char** argv) {
    const int exitCode = rvx::runCommandLine(argc, argv, runInPage);
    rvx::page::tellEnd(exitCode);
    if (thePlatform) thePlatform->holdLastScreen();
    return exitCode;
}
