// The bundled data set with one file damaged at a time (missing, empty, cut short at every item
// or chunk boundary, garbled), through the whole game in-process: start-up, a new game on the
// damaged level, flight and fire, the level selection and the options with a save, a second new
// game. Each run ends either with the fatal error the file calls for or normally, with the soak's
// checks holding before every pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>

#include "kit/text_file.h"
#include "platform/errors.h"
#include "platform/headless/headless_platform.h"
#include "shell/program_flow.h"
#include "soak_checks.h"
#include "support/fixture_data.h"

namespace rvx::test {
namespace {

namespace fs = std::filesystem;

const fs::path& bundledData() {
    static const fs::path dir = fs::path(RVX_PROGRAM).parent_path() / "data";
    return dir;
}

// A headless run whose passes are checked as the soak checks them.
class CheckedHeadless : public HeadlessPlatform {
public:
    CheckedHeadless(HeadlessOptions options, const Game*& game) : HeadlessPlatform(std::move(options)), game_(game) {}
    void pass(Scene scene, KeyTable& keys) override {
        ++passes[sceneName(scene)];
        if (std::string error = checks_.atPass(*game_, scene); !error.empty()) failures.push_back(error);
        HeadlessPlatform::pass(scene, keys);
    }
    std::vector<std::string> failures;
    std::map<std::string, int> passes;  // by scene

private:
    const Game*& game_;
    SoakChecks checks_;
};

std::string presses(const char* key, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += std::string("press ") + key + "\nwait 2\n";
    return out;
}

// Into level `level` through the level selection, a new game on it, flight and fire, the options
// with a save, and the same level once more. Waits rather than scenes: a damaged file may lead
// elsewhere (a refused level, another menu item), and the keys go on to whatever screen it is.
std::string tour(int level) {
    return "until title\npress enter\nuntil menu\nwait 2\n" + presses("down", 3) + "press enter\nwait 4\n" +
           presses("down", level) + "press enter\nwait 4\n" + presses("up", 3) +
           "press enter\nwait 20\n"
           "down d\ndown w\ndown tab\ndown left\ndown enter\nwait 40\nup d\nup w\nup tab\nup left\nup enter\n"
           "press esc\nwait 30\n" +
           presses("down", 1) + "press enter\nwait 4\n" + presses("5", 2) + presses("1", 1) + presses("s", 1) +
           "press enter\nwait 6\n" + presses("up", 2) + "press enter\nwait 30\npress esc\nwait 10\nend\n";
}

struct Outcome {
    std::string fatal;  // "message: file", or empty when the run ended normally
    int exitCode = 0;
    std::vector<std::string> failures;
    std::map<std::string, int> passes;
    int selectedLevel = 0;
};

Outcome playTour(const fs::path& dir, int level) {
    const fs::path home = fs::current_path();
    fs::current_path(dir);
    ScriptParse parse = parseScript(tour(level));
    EXPECT_TRUE(parse.ok()) << parse.error;
    HeadlessOptions options;
    options.script = parse.commands;
    options.scriptName = "tour";
    options.baseDir = dir.string();
    options.maxPasses = 20000;  // a run that has not ended by then hangs
    const Game* current = nullptr;
    CheckedHeadless platform(std::move(options), current);
    auto game = std::make_unique<Game>(platform);
    current = game.get();
    Outcome outcome;
    try {
        runGame(*game);
    } catch (const ProgramEnd& end) {
        outcome.exitCode = end.exitCode;
        if (!end.message.empty()) outcome.failures.push_back(end.message);
    } catch (const FatalError& error) {
        outcome.fatal = error.message + ": " + error.file;
    }
    outcome.failures.insert(outcome.failures.end(), platform.failures.begin(), platform.failures.end());
    outcome.passes = platform.passes;
    outcome.selectedLevel = game->levels.selectedLevel;
    fs::current_path(home);
    return outcome;
}

using Bytes = std::vector<std::uint8_t>;

struct Damage {
    std::string name;
    std::optional<Bytes> bytes;  // nothing: the file is missing
};

Bytes fileBytes(const fs::path& path) {
    const std::string s = readFile(path);
    return Bytes(s.begin(), s.end());
}

// Some bytes replaced by random ones; the same seed gives the same damage.
Bytes garbled(Bytes bytes, unsigned seed, double share) {
    std::mt19937 random(seed);
    if (bytes.empty()) return bytes;
    const auto count = std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<double>(bytes.size()) * share));
    for (std::size_t i = 0; i < count; ++i) bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
    return bytes;
}

// Cut short at each of the given lengths, then missing, empty and garbled three ways.
std::vector<Damage> damagesOf(const Bytes& whole, std::vector<std::size_t> cuts, double garbledShare) {
    std::vector<Damage> damages = {{"missing", std::nullopt}, {"empty", Bytes{}}};
    for (std::size_t cut : cuts) {
        if (cut > 0 && cut < whole.size()) damages.push_back({"cut to " + std::to_string(cut) + " bytes", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut))});
    }
    for (unsigned seed : {1u, 2u, 3u}) damages.push_back({"garbled, seed " + std::to_string(seed), garbled(whole, seed, garbledShare)});
    return damages;
}

// Text: at the end of every item, after its CR and after its LF.
std::vector<std::size_t> textCuts(const Bytes& text) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') cuts.insert(cuts.end(), {i, i + 1, i + 2});
    }
    return cuts;
}

// A level file: inside the header, at every chunk's tag, length and data, and halfway into a grid.
std::vector<std::size_t> levelCuts(const Bytes& file) {
    std::vector<std::size_t> cuts = {16, 32};
    for (std::size_t at = 32; at + 8 <= file.size();) {
        const std::uint32_t length = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 | static_cast<std::uint32_t>(file[at + 7]) << 24;
        cuts.insert(cuts.end(), {at + 4, at + 8, at + 8 + length / 2});
        at += 8 + length;
        cuts.push_back(at);
    }
    return cuts;
}

// Lines with anything but blanks in them, after the first: the items a reader finds.
int itemsAfterTheFirst(const Bytes& text) {
    int items = 0, line = 0;
    bool filled = false;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size() || text[i] == '\r' || text[i] == '\n';
        if (end) {
            if (line > 0 && filled) ++items;
            if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++line;
            filled = false;
        } else if (text[i] != ' ') {
            filled = true;
        }
    }
    return items;
}

// What a cut settings file or directory must do: "" for a normal run, else the fatal error.
std::string expectedOfCut(const std::string& file, const Bytes& cut) {
    if (cut.empty()) return "Input past end of file: " + file;
    if (file == "zarvo.ini") {
        const std::string marker = "ZarvoSettings";
        const bool markerWhole = cut.size() >= marker.size();
        if (!markerWhole) return "";  // another marker: the file is ignored
        return itemsAfterTheFirst(cut) >= 5 ? "" : "Input past end of file: " + file;
    }
    // The directory: its count, then that many names plus one.
    auto reader = TextItemReader::open((bundledData() / file).string());
    reader->readText();
    const int names = reader->readNumber() + 1;
    return itemsAfterTheFirst(cut) >= 1 + names ? "" : "Input past end of file: " + file;
}

// The tour itself, on the whole data set: it plays the level it chose and saves the options.
TEST(DamagedDataTour, PlaysTheChosenLevelAndSavesTheOptions) {
    const fs::path dir = scratchDir("damaged-tour");
    for (const auto& entry : fs::directory_iterator(bundledData())) fs::copy_file(entry.path(), dir / entry.path().filename());
    const Outcome outcome = playTour(dir, 4);
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_EQ(outcome.fatal, "");
    EXPECT_EQ(outcome.selectedLevel, 4);
    EXPECT_GT(outcome.passes.at("play"), 80);
    EXPECT_GT(outcome.passes.at("levels"), 0);
    EXPECT_GT(outcome.passes.at("options"), 0);
    // Keys 5 twice and 1 once from the bundled 1, 0, 1, 1, 15.
    EXPECT_EQ(readFile(dir / "zarvo.ini"), settingsText(0, 0, 1, 1, 17));
}

class DamagedDataSet : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        dir = scratchDir("damaged-" + GetParam());
        for (const auto& entry : fs::directory_iterator(bundledData())) fs::copy_file(entry.path(), dir / entry.path().filename());
    }

    // Every damage of the file, each run on a fresh copy of it and of the settings a save may change.
    void runEach(const std::string& file, int level, const std::vector<Damage>& damages,
                 const std::function<std::string(const Damage&)>& expected) {
        const Bytes whole = fileBytes(bundledData() / file);
        const Bytes settings = fileBytes(bundledData() / "zarvo.ini");
        for (const Damage& damage : damages) {
            SCOPED_TRACE(file + " " + damage.name);
            fs::remove(dir / file);
            if (damage.bytes) writeBytes(dir / file, *damage.bytes);
            const Outcome outcome = playTour(dir, level);
            for (const std::string& failure : outcome.failures) ADD_FAILURE() << failure;
            const std::string want = expected(damage);
            if (want == "any") {
                EXPECT_TRUE(outcome.fatal.empty() || outcome.fatal.find(file) != std::string::npos) << outcome.fatal;
            } else {
                EXPECT_EQ(outcome.fatal, want);
            }
            if (outcome.fatal.empty()) {
                EXPECT_EQ(outcome.exitCode, 0);
            }
            writeBytes(dir / file, whole);
            writeBytes(dir / "zarvo.ini", settings);
        }
    }

    fs::path dir;
};

TEST_P(DamagedDataSet, EndsWithTheRightErrorOrPlaysOn) {
    const std::string file = GetParam();
    const Bytes whole = fileBytes(bundledData() / file);
    const fs::path extension = fs::path(file).extension();
    if (file == "zarvo.ini" || file == "zarlevel.dat") {
        runEach(file, 0, damagesOf(whole, textCuts(whole), 0.05), [&](const Damage& d) -> std::string {
            if (!d.bytes) return "File not found: " + file;
            if (d.name.rfind("garbled", 0) == 0) return "any";
            return expectedOfCut(file, *d.bytes);
        });
        return;
    }
    std::vector<std::size_t> cuts;
    if (extension == ".pcx") {
        cuts = {1, 64, 128, 128 + (whole.size() - 897) / 2, whole.size() - 769, whole.size() - 768, whole.size() - 384};
    } else if (extension == ".bmp") {
        cuts = {2, 14, 30, 54, 54 + 512, 54 + 1024, 54 + 1024 + 32000};
    } else {
        cuts = {1, whole.size() / 2};
    }
    cuts.push_back(whole.size() - 1);
    // Pictures and sprite sheets that cannot be read leave their layers as they were: play goes on.
    runEach(file, 0, damagesOf(whole, cuts, 0.01), [](const Damage&) { return std::string(); });
}

// Each level file in turn, with the tour going into that level.
TEST(DamagedLevelFiles, PlayOnWhateverIsLeftOfThem) {
    const fs::path dir = scratchDir("damaged-levels");
    for (const auto& entry : fs::directory_iterator(bundledData())) fs::copy_file(entry.path(), dir / entry.path().filename());
    auto reader = TextItemReader::open((bundledData() / "zarlevel.dat").string());
    reader->readText();
    const int last = reader->readNumber();
    const Bytes settings = fileBytes(bundledData() / "zarvo.ini");
    for (int level = 0; level <= last; ++level) {
        const std::string file = reader->readText();
        const Bytes whole = fileBytes(bundledData() / file);
        for (const Damage& damage : damagesOf(whole, levelCuts(whole), 0.02)) {
            SCOPED_TRACE(file + " " + damage.name);
            fs::remove(dir / file);
            if (damage.bytes) writeBytes(dir / file, *damage.bytes);
            const Outcome outcome = playTour(dir, level);
            for (const std::string& failure : outcome.failures) ADD_FAILURE() << failure;
            EXPECT_EQ(outcome.fatal, "");
            EXPECT_EQ(outcome.exitCode, 0);
            writeBytes(dir / file, whole);
            writeBytes(dir / "zarvo.ini", settings);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachFile, DamagedDataSet,
                         ::testing::Values("zarvo.ini", "zarlevel.dat", "rvxmenu.pcx", "tpic.pcx", "rvx.bmp",
                                           "sandback.bmp", "ctfgfx.raw", "erccop.raw"),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             std::string name = param.param;
                             for (char& c : name) {
                                 if (c == '.') c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace rvx::test
