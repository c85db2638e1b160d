// The headless runner alone, for builds without a window or a network (WebAssembly under node):
// the same game, driven by the same scripts, writing the same captures.
#include <filesystem>
#include <memory>

#include "platform/errors.h"
#include "shell/data_folder.h"
#include "shell/local_run.h"

namespace {

namespace fs = std::filesystem;

int runHeadless(const rvx::CommandLine& line) {
    if (!line.headless || rvx::playsOnline(line) || !line.netReplayPath.empty()) {
        throw rvx::ProgramEnd{2, "rotorvex: this build only runs --headless, without a network"};
    }
    const fs::path startDir = fs::current_path();
    const fs::path dataDir = rvx::chooseDataFolder(line.dataDir, startDir, rvx::dataPlacesOfThisProgram());
    rvx::Game* game = nullptr;
    std::shared_ptr<rvx::SoundRun> sound;
    std::unique_ptr<rvx::Platform> platform = rvx::makeHeadless(line, startDir, &game, sound);
    rvx::playInDataFolder(line, dataDir, *platform, &game);
}

}  // namespace

int main(int argc, char** argv) { return rvx::runCommandLine(argc, argv, runHeadless); }
