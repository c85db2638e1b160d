// The soak: the whole game in-process on the bundled levels (and two odd ones), both players on
// seeded random keys through every screen, the checks of SoakChecks before every pass, until each
// game mode has had its frames. RVX_SOAK_FRAMES sets the frames per mode (a short run by default;
// `make soak` runs 100,000) and RVX_SOAK_SEED the seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <random>

#include "kit/text_file.h"
#include "levels/level_file.h"
#include "platform/errors.h"
#include "shell/program_flow.h"
#include "soak_checks.h"
#include "soak_keys.h"
#include "support/fixture_data.h"

namespace rvx::test {
namespace {

namespace fs = std::filesystem;

// Virtual time as in a headless run; every pass goes to the soak.
class SoakPlatform : public Platform {
public:
    explicit SoakPlatform(std::function<void(Scene, KeyTable&)> onPass) : onPass_(std::move(onPass)) {}
    void present(const std::uint8_t*, const Palette&) override {}
    void presentText(const TextScreen&) override {}
    void pumpEvents() override {}
    double now() override { return time_; }
    void sleepUntil(double t) override { time_ = std::max(time_, t); }
    double timeOfDay() override { return std::fmod(43200.0 + time_, 86400.0); }
    void pass(Scene scene, KeyTable& keys) override { onPass_(scene, keys); }

private:
    std::function<void(Scene, KeyTable&)> onPass_;
    double time_ = 0;
};

struct SoakDone {};
struct SoakFailure {
    std::string what;
};

long envNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// Settings files a session may start from: the players' own, and hand-edited ones far out of range.
const char* const OddSettings[] = {
    "ZarvoSettings\r\n 1\r\n 1\r\n 1\r\n 7\r\n 31\r\n",
    "ZarvoSettings\r\n-1\r\n 5\r\n-1\r\n 32767\r\n 32767\r\n",
    "ZarvoSettings\r\n 0\r\n 0\r\n 1\r\n 0\r\n-32768\r\n",
    "ZarvoSettings\r\n 99999\r\n-99999\r\n abc\r\n 2.5\r\n 1e9\r\n",
};

// The bundled data set, with two levels of our own after the bundled ones: one with tile numbers
// that have no picture and a long name, one without an empty cell.
// A folder of its own for each seed, so that soaks of different seeds can run side by side.
fs::path soakDataFolder(std::uint32_t seed) {
    const fs::path bundled = fs::path(RVX_PROGRAM).parent_path() / "data";
    const fs::path dir = scratchDir("soak-" + std::to_string(seed));
    for (const auto& entry : fs::directory_iterator(bundled)) fs::copy_file(entry.path(), dir / entry.path().filename());
    BloxGrid odd = walledGrid();
    for (int x = 10; x < 70; x += 3) {
        for (int y = 5; y < 45; y += 4) odd[bloxIndex(x, y)] = static_cast<std::uint8_t>(20 + (x * 7 + y) % 236);
    }
    writeBytes(dir / "odd.lvl", encodeLevelFile(std::string(200, '\x84'), odd));
    BloxGrid full;
    full.fill(3);
    writeBytes(dir / "full.lvl", encodeLevelFile("No room", full));

    auto reader = TextItemReader::open((bundled / "zarlevel.dat").string());
    reader->readText();
    const int last = reader->readNumber();
    std::vector<std::string> files;
    for (int i = 0; i <= last; ++i) files.push_back(reader->readText());
    files.push_back("odd.lvl");
    files.push_back("full.lvl");
    writeFile(dir / "zarlevel.dat", directoryText(files));
    return dir;
}

struct SoakFigures {
    std::array<long, 4> frames{};
    std::map<std::string, long> passes;  // by scene
    long sessions = 0;
};

SoakFigures soak(const fs::path& dir, long framesPerMode, std::uint32_t seed) {
    const fs::path home = fs::current_path();
    fs::current_path(dir);
    SoakFigures figures;
    SoakKeys players(seed);
    SoakChecks checks;
    std::mt19937 settingsChoice(seed ^ 0x5eed);
    const auto done = [&] {
        return std::all_of(figures.frames.begin(), figures.frames.end(), [&](long f) { return f >= framesPerMode; });
    };
    try {
        while (!done()) {
            ++figures.sessions;
            if (figures.sessions > 1 && settingsChoice() % 2) {
                writeFile(dir / "zarvo.ini", OddSettings[settingsChoice() % std::size(OddSettings)]);
            }
            Game* current = nullptr;
            long pass = 0;
            SoakPlatform platform([&](Scene scene, KeyTable& keys) {
                const Game& game = *current;
                ++figures.passes[sceneName(scene)];
                ++pass;
                if (scene == Scene::play) ++figures.frames[static_cast<std::size_t>(game.frontEnd.gameMode)];
                if (std::string error = checks.atPass(game, scene); !error.empty()) {
                    throw SoakFailure{error + ", at pass " + std::to_string(pass) + " (" + sceneName(scene) +
                                      ") of session " + std::to_string(figures.sessions)};
                }
                if (done()) throw SoakDone{};
                players.atPass(game, scene, keys);
            });
            auto game = std::make_unique<Game>(platform);
            current = game.get();
            checks.restart();
            try {
                runGame(*game);
            } catch (const ProgramEnd&) {
                // The players quit through the credits: the next session starts the program again.
            }
        }
    } catch (const SoakDone&) {
    } catch (...) {
        fs::current_path(home);
        throw;
    }
    fs::current_path(home);
    return figures;
}

TEST(Soak, EveryModeKeepsItsLimitsUnderRandomKeys) {
    const long framesPerMode = envNumber("RVX_SOAK_FRAMES", 3000);
    const auto seed = static_cast<std::uint32_t>(envNumber("RVX_SOAK_SEED", 20240601));
    const fs::path dir = soakDataFolder(seed);
    SoakFigures figures;
    try {
        figures = soak(dir, framesPerMode, seed);
    } catch (const SoakFailure& failure) {
        FAIL() << failure.what << "; seed " << seed << " (RVX_SOAK_SEED)";
    } catch (const FatalError& error) {
        FAIL() << "fatal error " << error.message << ": " << error.file << "; seed " << seed;
    }
    std::string report = "soak, seed " + std::to_string(seed) + ": frames by mode";
    for (long f : figures.frames) report += " " + std::to_string(f);
    report += "; sessions " + std::to_string(figures.sessions) + "; passes by scene";
    for (const auto& [scene, count] : figures.passes) report += " " + scene + " " + std::to_string(count);
    std::cout << report << "\n";
    RecordProperty("figures", report);
    for (long f : figures.frames) EXPECT_GE(f, framesPerMode);
}

}  // namespace
}  // namespace rvx::test
