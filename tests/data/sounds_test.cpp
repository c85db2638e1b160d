// The sounds of the bundled data set: read by our reader and by SDL's, as long and as loud as
// each should be, starting and ending without a click, the rotor's loop joining up, and the
// same every time the generator writes them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "sound/sound_event.h"
#include "sound/wav_file.h"
#include "support/program.h"

namespace rvx {
namespace {

using test::DataDir;

struct BundledSound {
    std::string file;
    double shortest, longest;  // seconds
};

// Every sound the game plays; the events' file names are checked against sound_event.h below.
const std::vector<BundledSound>& bundledSounds() {
    static const std::vector<BundledSound> sounds = {
        {"rotor.wav", 0.45, 0.55},      {"shot.wav", 0.05, 0.12},       {"hit.wav", 0.08, 0.16},
        {"down.wav", 0.6, 1.0},         {"scrape.wav", 0.1, 0.2},       {"score.wav", 0.3, 0.5},
        {"flag.wav", 0.2, 0.4},         {"goal.wav", 0.45, 0.75},       {"tag.wav", 0.18, 0.32},
        {"menu-move.wav", 0.02, 0.06},  {"menu-choose.wav", 0.08, 0.16}, {"saved.wav", 0.15, 0.25},
    };
    return sounds;
}

constexpr double FullScale = 32767;
double dbfs(double level) { return 20 * std::log10(level / FullScale); }

std::vector<std::int16_t> framesOf(const std::string& file) {
    std::string error;
    const auto sample = sound::readWav(DataDir / file, error);
    EXPECT_TRUE(sample) << file << ": " << error;
    return sample ? sample->frames : std::vector<std::int16_t>{};
}

TEST(BundledSounds, OneForTheRotorAndOneForEveryEvent) {
    std::vector<std::string> wanted = {std::string(sound::RotorFile)};
    for (int n = 0; n < sound::EventCount; ++n) wanted.push_back(sound::fileOf(static_cast<sound::Event>(n)));
    std::vector<std::string> listed;
    for (const BundledSound& s : bundledSounds()) listed.push_back(s.file);
    std::sort(wanted.begin(), wanted.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, wanted);
}

// A second reader that knows nothing of ours: SDL's, which the window's audio would use.
TEST(BundledSounds, SdlReadsTheSameSamplesAsOurReader) {
    for (const BundledSound& s : bundledSounds()) {
        SCOPED_TRACE(s.file);
        const std::vector<std::int16_t> ours = framesOf(s.file);
        SDL_AudioSpec heard{};
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromFile((DataDir / s.file).c_str(), "rb"), 1, &heard, &buffer, &length), nullptr)
            << SDL_GetError();
        EXPECT_EQ(heard.freq, sound::SampleRate);
        EXPECT_EQ(heard.format, AUDIO_S16LSB);
        EXPECT_EQ(heard.channels, 1);
        std::vector<std::int16_t> theirs(length / 2);
        for (std::size_t i = 0; i < theirs.size(); ++i) {
            theirs[i] = static_cast<std::int16_t>(buffer[2 * i] | buffer[2 * i + 1] << 8);
        }
        SDL_FreeWAV(buffer);
        EXPECT_EQ(length % 2, 0u);
        EXPECT_EQ(theirs, ours);
    }
}

TEST(BundledSounds, AreAsLongAndAsLoudAsTheyShouldBeAndStartAndEndSilent) {
    // Peaks normalised well below full scale, none so quiet it would be lost in a match.
    const double ceiling = FullScale * std::pow(10.0, -2.9 / 20), floor = FullScale * std::pow(10.0, -12.0 / 20);
    const double nearZero = FullScale / 100;
    for (const BundledSound& s : bundledSounds()) {
        SCOPED_TRACE(s.file);
        const std::vector<std::int16_t> frames = framesOf(s.file);
        ASSERT_FALSE(frames.empty());
        const double seconds = static_cast<double>(frames.size()) / sound::SampleRate;
        EXPECT_GE(seconds, s.shortest);
        EXPECT_LE(seconds, s.longest);
        double peak = 0, power = 0;
        for (const std::int16_t f : frames) {
            peak = std::max(peak, std::abs(static_cast<double>(f)));
            power += static_cast<double>(f) * f;
        }
        const double rms = std::sqrt(power / static_cast<double>(frames.size()));
        EXPECT_LE(peak, ceiling) << dbfs(peak) << " dBFS";
        EXPECT_GE(peak, floor) << dbfs(peak) << " dBFS";
        // A sound, not a lone spike or a click.
        EXPECT_GE(rms, peak / 10) << dbfs(rms) << " dBFS RMS";
        EXPECT_LE(std::abs(frames.front()), nearZero);
        EXPECT_LE(std::abs(frames.back()), nearZero);
    }
}

// The mixer plays the rotor round and round: the step from its last frame to its first must be
// one of its ordinary steps, not a click.
TEST(BundledSounds, TheRotorLoopsWithoutAClick) {
    const std::vector<std::int16_t> frames = framesOf(std::string(sound::RotorFile));
    ASSERT_GT(frames.size(), 100u);
    std::vector<int> steps;
    for (std::size_t i = 1; i < frames.size(); ++i) steps.push_back(std::abs(frames[i] - frames[i - 1]));
    std::sort(steps.begin(), steps.end());
    const int usual = steps[steps.size() / 2];
    EXPECT_LE(std::abs(frames.front() - frames.back()), usual);
}

// The generator writes the sounds afresh into a folder of its own: byte for byte the build's.
TEST(BundledSounds, AreTheSameEveryTimeTheyAreMade) {
    const auto dir = test::scratchDir("fresh-data-set");
    const std::string command = test::quote(RVX_MAKE_DATA) + " --levels " + test::quote(test::LevelSourceDir.string()) +
                                " --out " + test::quote(dir.string());
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const BundledSound& s : bundledSounds()) {
        EXPECT_EQ(test::fileBytes(dir / s.file), test::fileBytes(DataDir / s.file)) << s.file;
    }
}

}  // namespace
}  // namespace rvx
